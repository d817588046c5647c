// The name GoogleTest gives a row of a parameterised test: the row's `name`
// field, with the dashes that read well in pictures' file names turned into
// the underscores a test name may hold.
//   INSTANTIATE_TEST_SUITE_P(Rows, SomeTest, ::testing::ValuesIn(kRows), suite::RowName<Row>);
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace suite {

template <typename Row> std::string RowName(const ::testing::TestParamInfo<Row> &info)
{
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

} // namespace suite
