#pragma once

#include "ids/XDSPModuleDescription.h"
#include "services/QueltoServiceTypes.h"

#include <juce_core/juce_core.h>

#include <optional>

/** One stored parameter value of a compilable module: the typed value and the address of the
    parameter inside the module, whose four bytes form the 32-bit parameter key. Values live in
    module presets, each owned by exactly one preset. */
class XModuleValue
{
public:
    XModuleValue() = default;
    virtual ~XModuleValue() = default;

    virtual bool XloadModuleValueXML (const juce::XmlElement* element) = 0;
    virtual bool XloadModuleValueXMLAttribute (const juce::XmlElement* element) = 0;
    virtual bool XupdateModuleValueXML (juce::OutputStream* stream) = 0;
    virtual bool XupdateModuleValueXMLAttribute (juce::OutputStream* stream) = 0;

    /** Value type and value of the source. */
    virtual void XcopyFromDSPValueObject (const XModuleValue* source);

    virtual const juce::var& XgetValue() const = 0;
    virtual QueltoValueDataType XgetValueType() const = 0;

    /** The value type follows the kind of the var (XvalueTypeOf), then the value is copied. */
    virtual void XsetValue (const juce::var& newValue) = 0;

    /** The cached key, computed first when the cache holds the not-computed mark. */
    virtual juce::int32 XgenerateParamKey() = 0;
    virtual void XregenerateParamKey() = 0;

    /** Forgets the display data of the preset lists. */
    virtual void XclearCachedData() = 0;

    /** 0 for 32- and 64-bit integers, 1 boolean, 2 double, 3 string, 4 anything else. */
    static QueltoValueDataType XvalueTypeOf (const juce::var& v) noexcept;

    /** Display data of the preset lists: the group and module the list shows the value under.
        Held as copies, so a list may outlive the texts it was filled from. */
    bool cached = false;
    std::optional<juce::String> groupName;
    std::optional<juce::String> moduleLabel;

    juce::var value { 0 };
    QueltoValueDataType valueType = QUELTO_VALUE_INTEGER;

    static const juce::String C_presetValueTag;
    static const juce::String C_presetValueTypeTag;
    static const juce::String C_endQuote;

    JUCE_DECLARE_NON_COPYABLE (XModuleValue)
};

/** The value kind of the program's own DSP families, written as a DSP_V element. */
class XQueltoModuleValue : public XModuleValue
{
public:
    XQueltoModuleValue() = default;
    ~XQueltoModuleValue() override = default;

    bool XloadModuleValueXML (const juce::XmlElement* element) override;
    bool XloadModuleValueXMLAttribute (const juce::XmlElement* element) override;
    bool XupdateModuleValueXML (juce::OutputStream* stream) override;
    bool XupdateModuleValueXMLAttribute (juce::OutputStream* stream) override;

    /** Value type and value; from another own-family value also its address. The key cache stays. */
    void XcopyFromDSPValueObject (const XModuleValue* source) override;

    const juce::var& XgetValue() const override { return value; }
    QueltoValueDataType XgetValueType() const override { return valueType; }
    void XsetValue (const juce::var& newValue) override;

    juce::int32 XgenerateParamKey() override;
    void XregenerateParamKey() override;
    void XclearCachedData() override;

    /** The own-family parameter key of four address bytes. */
    static juce::int32 XmakeParamKey (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterID) noexcept
    {
        return (juce::int32) (((juce::uint32) moduleType << 24) | ((juce::uint32) channel << 16) | ((juce::uint32) aux << 8) | parameterID);
    }

    static constexpr juce::int32 C_keyNotComputed = -1;

    // Display data, filled by the preset list fill.
    juce::int32 channelForSort = 0;
    juce::int32 auxForSort = 0;
    std::optional<juce::String> parameterName;
    juce::String displayText;

    XDSPParameterDescription description;
    juce::int32 paramKey = C_keyNotComputed;
};

/** The order of the preset lists: group, module label, channel, aux (-1 first), parameter ID.
    Values without their group or module text compare equal to everything. */
struct XQueltoModuleValueComparator
{
    static int compareElements (const XModuleValue* first, const XModuleValue* second) noexcept;
};
