#pragma once

#include <memory>

class ProviderContainer;

// A named recipe for one shared object; the container builds it on first use.
// Providers are globals: their address is their identity.
template <typename T> struct Provider
{
    using Type = T;
    const char *name;
    std::unique_ptr<T> (*create)(ProviderContainer &container);
    // Data holders are rebuilt by ProviderContainer::rebuildDataHolders (after a restore).
    bool holdsData = true;
};
