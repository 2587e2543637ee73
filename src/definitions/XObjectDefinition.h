#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** The definition of one kind of object: identity, name, description, categories and the
    hidden flag. Definitions are read once from the definition library files and live in their
    library until the libraries are emptied at shut-down; everybody else keeps plain pointers
    and reads the fields directly. */
class XObjectDefinition
{
public:
    XObjectDefinition() = default;
    virtual ~XObjectDefinition() = default;

    /** Reads the class's attributes from a DEFINITION element; returns the definition ID, 0
        when the element was rejected (null, or no ID where the class needs one). */
    virtual juce::uint32 XloadXML (const juce::XmlElement* element);

    /** Writes ID, NAME, DESC, CAT1 and CAT2 (the texts escaped) into an open start tag; false
        at the first failed write. */
    virtual bool XupdateXML (juce::OutputStream* stream);

    /** Copies this definition's fields into the target; a null target does nothing. */
    virtual void XcloneObject (XObjectDefinition* target);

    /** Gives a definition that a Lua driver creates its fixed user-defined categories. */
    virtual void XinitDefinitionForLuaDriver();

    /** Called before a Lua driver definition is written. */
    virtual void XupdateDefinitionForLuaDriverSave() {}

    /** Slots a definition's own look-up tables start with. The framework's default of 101
        would cost every one of the thousand or so definitions loaded at start-up its own
        zeroed kilobyte; the tables hold a few entries and grow as entries come. */
    static constexpr int C_smallTableSlots = 8;

    juce::uint32 ID = 0;
    juce::String name;
    juce::String description;
    /** Set by the parameter definitions, whose IDs count from 0. */
    bool zeroIDAllowed = false;
    /** Set when the Lua driver that brought the definition is removed. */
    bool removedMark = false;
    bool hidden = false;
    juce::String category1;
    juce::String category2;

    JUCE_DECLARE_NON_COPYABLE (XObjectDefinition)
};

/** A definition with its maker, the editions and the regions that offer it. */
class XManufacturerDefinition : public XObjectDefinition
{
public:
    juce::uint32 XloadXML (const juce::XmlElement* element) override;
    bool XupdateXML (juce::OutputStream* stream) override;
    void XcloneObject (XObjectDefinition* target) override;
    void XinitDefinitionForLuaDriver() override;

    juce::String manufacturer;
    juce::String OEM;
    juce::String region;
};

/** What a palette needs to offer a kind: image, drag cursor and type, order, instance limit.
    Its own members are neither written nor copied. */
class XDragableDefinition : public XManufacturerDefinition
{
public:
    juce::uint32 XloadXML (const juce::XmlElement* element) override;

    juce::String image;
    juce::String dragCursor;
    juce::String dragType;
    juce::int32 displayOrder = 0;
    bool limited = false;
    juce::int32 totalLimit = 0;
};

/** The I/O points of a kind, given by its IO child elements, by group g (0-3), point type t
    (0-20) and direction d (0 in, 1 out, 2 in-out). Dimension key = (g x 21 + t) x 3 + d;
    point key = dimension key x 256 + i. */
class XConnectivityObjectDefinition : public XDragableDefinition
{
public:
    XConnectivityObjectDefinition() = default;
    ~XConnectivityObjectDefinition() override;

    juce::uint32 XloadXML (const juce::XmlElement* element) override;

    static juce::int64 XdimensionKey (int group, int pointType, int direction) { return ((juce::int64) group * 21 + pointType) * 3 + direction; }
    static juce::int64 XpointKey (juce::int64 dimensionKey, int index) { return dimensionKey * 256 + index; }

    /** The number of points of a dimension; 0 when none are defined. */
    int XgetDimensionCount (juce::int64 dimensionKey) const { return dimensionCounts.contains (dimensionKey) ? dimensionCounts[dimensionKey] : 0; }

    /** The label of a point; empty when the definition has none. */
    juce::String XgetPointName (juce::int64 pointKey) const
    {
        auto* text = pointNames[pointKey];
        return text != nullptr ? *text : juce::String();
    }

    static constexpr int C_groupCount = 4;
    static constexpr int C_typeCount = 21;
    static constexpr int C_directionCount = 3;
    static constexpr int C_dimensionCount = C_groupCount * C_typeCount * C_directionCount;

    juce::int32 ioOffset = 0;
    bool supportsPropagation = true;
    juce::HashMap<juce::int64, juce::int32> dimensionCounts { C_smallTableSlots };
    /** Owned strings. */
    juce::HashMap<juce::int64, juce::String*> pointNames { C_smallTableSlots };
    juce::Array<juce::int32> inCountList;
    juce::Array<juce::int32> outCountList;
    juce::StringArray inCountTexts;
    juce::StringArray outCountTexts;
    bool groupUsed[C_groupCount] {};
    bool typeUsed[C_typeCount] {};
    bool directionUsed[C_directionCount] {};

    /** "G_0_T_0_IN" ... "G_3_T_20_INOUT", indexed by the dimension key. */
    static const std::array<juce::String, C_dimensionCount> C_dimensionName;
    /** "IN_1" to "IN_128", then empty entries. */
    static const std::array<juce::String, 256> C_inGroupName;
    /** "OUT_1" to "OUT_128", then empty entries. */
    static const std::array<juce::String, 256> C_outGroupName;

private:
    void xloadIOElement (const juce::XmlElement& io);
};
