// Fuzz target: the ELF section reader over arbitrary bytes.
#include "prodversion/ElfSectionReader.h"
#include "prodversion/ProductVersion.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    auto reader = prodversion::ElfSectionReader::FromBuffer(data, size);
    auto text = reader.SectionText(prodversion::kSectionName);
    if (text && text->size() > prodversion::ElfSectionReader::kMaxTextBytes)
        std::abort();
    return 0;
}
