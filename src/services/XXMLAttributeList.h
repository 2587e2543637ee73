#pragma once

#include <juce_core/juce_core.h>

#include <type_traits>

/** The attribute list of a framework XML element, walked and appended to at a constant cost a
    step. The element's own interface reaches the n-th attribute by walking from the first (a
    walk of all of them grows with the square of their number), and adds one only after a search
    of the whole list for the same name; the framework's own parser appends to the list directly,
    and so do the readers here.

    The list is the element's private member: an explicit instantiation may name it (access is
    not checked there), and what it hands out is used through the list's public interface only.
    The element still owns, copies and frees every attribute as usual. */
namespace XXMLAttributeListDetail
{
    template <auto member, typename Tag>
    struct Member
    {
        friend constexpr auto memberOf (Tag) noexcept { return member; }
    };

    struct AttributesTag
    {
        friend constexpr auto memberOf (AttributesTag) noexcept;
    };

    template struct Member<&juce::XmlElement::attributes, AttributesTag>;

    inline auto& listOf (juce::XmlElement& element) noexcept { return element.*memberOf (AttributesTag{}); }
    inline const auto& listOf (const juce::XmlElement& element) noexcept { return element.*memberOf (AttributesTag{}); }

    using List = std::remove_reference_t<decltype (listOf (std::declval<juce::XmlElement&>()))>;
    using Node = std::remove_pointer_t<decltype (std::declval<List&>().get())>;
}

namespace XXMLAttributeList
{
    /** Calls visit (name, value) for each attribute of the element in order, the name as the
        element's pooled identifier. */
    template <typename Visit>
    void forEach (const juce::XmlElement& element, Visit&& visit)
    {
        for (auto* node = XXMLAttributeListDetail::listOf (element).get(); node != nullptr; node = node->nextListItem.get())
            visit (static_cast<const juce::Identifier&> (node->name), static_cast<const juce::String&> (node->value));
    }

    /** Adds attributes at the end of an element that has none yet, in the order given, without
        looking for one of the same name: the caller adds each name once. */
    class Appender
    {
    public:
        explicit Appender (juce::XmlElement& element) noexcept
            : appender (XXMLAttributeListDetail::listOf (element))
        {
            jassert (element.getNumAttributes() == 0);
        }

        void append (const juce::Identifier& name, const juce::String& value)
        {
            appender.append (new XXMLAttributeListDetail::Node (name, value));
        }

    private:
        XXMLAttributeListDetail::List::Appender appender;
    };
}
