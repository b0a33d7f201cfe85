// Resources compiled into the program (forms_add_resource in CMake): the generated files that
// register them include this header alone.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace forms::resources {

struct Resource {
    std::string_view name;
    std::span<const std::uint8_t> data;
};

void Register(std::string_view name, std::span<const std::uint8_t> data);
// The resource registered under `name`, else the one the platform keeps in the executable under
// that name (Windows' RCDATA); null when there is none.
const Resource* Find(std::string_view name);

} // namespace forms::resources
