// Environment variables as a test found them, put back when the object goes
// (also after a failed assertion), so that the tests after it and the next
// round of a repeated run start from the same environment:
//   const suite::SavedVariables saved{"HOME", "TMPDIR"};
//   setenv("HOME", scratch.c_str(), 1);
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace suite {

class SavedVariables {
public:
    SavedVariables(std::initializer_list<const char *> names)
    {
        for (const char *name : names) {
            const char *value = std::getenv(name);
            m_values.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~SavedVariables()
    {
        for (const auto &[name, value] : m_values) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    SavedVariables(const SavedVariables &) = delete;
    SavedVariables &operator=(const SavedVariables &) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_values;
};

} // namespace suite
