#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <vector>

class XBaseObject;

/** A container's children by component ID (the 16-bit ID taken as a short, as the files and the
    callers give it). It answers as a juce::HashMap from short to pointer does for what the
    containers ask of it: the pointer of an ID, or null when the ID is not listed; a listed
    pointer is never null (the containers list children only).
    The IDs are the place: pages of 64 IDs, made when an ID of the page is first listed, so that
    IDs handed out one after another (as a container does, and an expanded window by the
    thousand) stand side by side in memory. A look-up is two reads, without hashing or probing;
    the pages stay until the index is cleared. */
class XComponentIDIndex
{
public:
    bool contains (juce::int16 key) const noexcept        { return (*this)[key] != nullptr; }

    /** The pointer listed for the ID, or null. */
    XBaseObject* operator[] (juce::int16 key) const noexcept
    {
        const auto id = (juce::uint16) key;
        const auto page = (size_t) (id >> pageBits);
        return page < pages.size() && pages[page] != nullptr ? (*pages[page])[id & pageMask] : nullptr;
    }

    /** Lists the ID with the pointer, or replaces the pointer of a listed ID; null takes it out. */
    void set (juce::int16 key, XBaseObject* value)
    {
        if (value == nullptr)
        {
            remove (key);
            return;
        }

        const auto id = (juce::uint16) key;
        const auto page = (size_t) (id >> pageBits);

        if (page >= pages.size())
            pages.resize (page + 1);

        if (pages[page] == nullptr)
            pages[page] = std::make_unique<Page>();

        auto& slot = (*pages[page])[id & pageMask];

        if (slot == nullptr)
            ++count;

        slot = value;
    }

    void remove (juce::int16 key) noexcept
    {
        const auto id = (juce::uint16) key;
        const auto page = (size_t) (id >> pageBits);

        if (page < pages.size() && pages[page] != nullptr)
        {
            if (auto& slot = (*pages[page])[id & pageMask]; slot != nullptr)
            {
                slot = nullptr;
                --count;
            }
        }
    }

    /** Takes out every ID listed with the pointer. */
    void removeValue (const XBaseObject* value) noexcept
    {
        if (value == nullptr)
            return;

        for (auto& page : pages)
        {
            if (page == nullptr)
                continue;

            for (auto& slot : *page)
            {
                if (slot == value)
                {
                    slot = nullptr;
                    --count;
                }
            }
        }
    }

    void clear() noexcept
    {
        pages.clear();
        count = 0;
    }

    int size() const noexcept                             { return count; }

private:
    static constexpr int pageBits = 6;
    static constexpr juce::uint16 pageMask = (1u << pageBits) - 1;
    using Page = std::array<XBaseObject*, (size_t) 1 << pageBits>;

    std::vector<std::unique_ptr<Page>> pages;
    int count = 0;
};
