/*
 * Keeps a process-wide table of named byte blocks, filled by Register and, for names not yet
 * present, from the backend on the first successful Find.
 */
#include "forms/resources.h"

#include "forms/backend.h"

#include <map>
#include <string>

namespace forms::resources {

namespace {
std::map<std::string, Resource, std::less<>>& Registry() {
    static std::map<std::string, Resource, std::less<>> resources;
    return resources;
}
} // namespace

void Register(std::string_view name, std::span<const std::uint8_t> data) {
    auto& r = Registry();
    auto [it, inserted] = r.try_emplace(std::string(name));
    // Registering a name again replaces its data in place, so pointers from Find stay valid.
    it->second = Resource{it->first, data};
}

const Resource* Find(std::string_view name) {
    auto& r = Registry();
    if (auto it = r.find(name); it != r.end()) {
        return &it->second;
    }
    const std::span<const std::uint8_t> native = backend::NativeResource(name);
    // Misses are not stored; the next Find asks the backend again.
    if (native.empty()) {
        return nullptr;
    }
    Register(name, native);
    return &r.find(name)->second;
}

} // namespace forms::resources
