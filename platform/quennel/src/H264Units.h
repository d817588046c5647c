// What the MP4 writer needs to know of an H.264 access unit (Annex B).
#pragma once

#include <string>

namespace quennel {

// The SPS and PPS of an access unit, with their start codes; empty when it has none.
std::string ParameterSets(const std::string &accessUnit);
// The picture size the access unit's SPS gives (cropping applied); false
// when it carries no usable SPS and slice.
bool PictureSizeOf(const std::string &accessUnit, int *width, int *height);

} // namespace quennel
