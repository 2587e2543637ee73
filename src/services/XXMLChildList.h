#pragma once

#include "services/XXMLAttributeList.h"

/** The child list of a framework XML element, appended to at a constant cost a step; the
    element's own addChildElement walks the whole list for each child. Reached as the attribute
    list is (XXMLAttributeList.h); the element still owns and frees every child. */
namespace XXMLAttributeListDetail
{
    struct ChildrenTag
    {
        friend constexpr auto memberOf (ChildrenTag) noexcept;
    };

    template struct Member<&juce::XmlElement::firstChildElement, ChildrenTag>;
}

namespace XXMLChildListDetail
{
    inline auto& listOf (juce::XmlElement& element) noexcept
    {
        return element.*memberOf (XXMLAttributeListDetail::ChildrenTag{});
    }

    using List = std::remove_reference_t<decltype (listOf (std::declval<juce::XmlElement&>()))>;
}

namespace XXMLChildList
{
    /** Adds children after the element's last one, in the order given. */
    class Appender
    {
    public:
        explicit Appender (juce::XmlElement& parent) noexcept
            : appender (XXMLChildListDetail::listOf (parent).getLast()) {}

        void append (juce::XmlElement* child) noexcept
        {
            jassert (child != nullptr && child->getNextElement() == nullptr);
            appender.append (child);
        }

    private:
        XXMLChildListDetail::List::Appender appender;
    };
}
