#pragma once

#include <juce_core/juce_core.h>

/** The definition of one kind of object: identity, name and description. Definitions are owned
    by the definition libraries; everybody else keeps plain pointers. */
class XObjectDefinition
{
public:
    XObjectDefinition() = default;
    virtual ~XObjectDefinition() = default;

    juce::uint32 ID = 0;
    juce::String name;
    juce::String description;
    bool zeroIDAllowed = false;
    bool removedMark = false;
    bool hidden = false;
    juce::String category1;
    juce::String category2;

    JUCE_DECLARE_NON_COPYABLE (XObjectDefinition)
};

class XManufacturerDefinition : public XObjectDefinition
{
public:
    juce::String manufacturer;
    juce::String OEM;
    juce::String region;
};

class XDragableDefinition : public XManufacturerDefinition
{
public:
    juce::String image;
    juce::String dragCursor;
    juce::String dragType;
    juce::int32 displayOrder = 0;
    bool limited = false;
    juce::int32 totalLimit = 0;
};

/** The I/O points of a kind, by group (0-3), point type (0-20) and direction (0 in, 1 out,
    2 in-out). Dimension key = (g x 21 + t) x 3 + d; point key = dimension key x 256 + i. */
class XConnectivityObjectDefinition : public XDragableDefinition
{
public:
    ~XConnectivityObjectDefinition() override
    {
        for (juce::HashMap<juce::int64, juce::String*>::Iterator it (pointNames); it.next();)
            delete it.getValue();
    }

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

    juce::int32 ioOffset = 0;
    bool supportsPropagation = true;
    juce::HashMap<juce::int64, juce::int32> dimensionCounts;
    juce::HashMap<juce::int64, juce::String*> pointNames;
    juce::Array<juce::int32> inCountList;
    juce::Array<juce::int32> outCountList;
    juce::StringArray inCountTexts;
    juce::StringArray outCountTexts;
    bool groupUsed[4] {};
    bool typeUsed[21] {};
    bool directionUsed[3] {};
};

/** A DSP module type. */
class XDSPModuleDefinition : public XConnectivityObjectDefinition
{
public:
    bool isSignalSource = false;   // IS_SIGNAL_SOURCE
};

/** One I/O card (board) that a device can be fitted with. */
class RUZBoardDefinition : public XConnectivityObjectDefinition
{
public:
    bool IOFIX = false;
    bool MASTER = false;
    juce::int32 CARD_MODULE_ID = 9999999;
    juce::int32 MIN_NUM_OF_POINTS = 0;
    juce::int32 NUM_OF_POINTS = 0;
    juce::Array<juce::int32> pointCountValues;
    juce::StringArray pointCountTexts;
    juce::int32 SUPPORT_RATE = 4;
};

/** A device with option-card slots. */
class XCardBasedDeviceDefinition : public XDragableDefinition
{
public:
    static constexpr int C_maxSlots = 24;
    static constexpr int C_rateCount = 3;

    bool IOCARD_CONFIGURABLE = false;
    juce::int32 IOCARD_MAX = 0;
    juce::String MASTER_IO_CARD;
    juce::String IOCARD[C_maxSlots];              // the card each slot holds when a device is created
    bool DANTE_OPTION_AVAILABLE = false;
    juce::String defaultDanteCards[C_rateCount];  // DANTE_DEFAULT_TYPE per sampling rate
    juce::StringArray slotChoiceNames[C_maxSlots][C_rateCount];
    juce::StringArray slotChoiceDescriptions[C_maxSlots][C_rateCount];
    juce::Array<int> slotChoiceItemIDs[C_maxSlots][C_rateCount];
    juce::StringArray danteChoiceNames[C_rateCount];
    juce::StringArray danteChoiceDescriptions[C_rateCount];
    juce::Array<int> danteChoiceItemIDs[C_rateCount];
};

class XVarnelDeviceDefinition : public XCardBasedDeviceDefinition
{
public:
    bool NETWORK_GPIO_AVAILABLE = false;
    juce::String NETWORK_LOGIC_TYPE;
    juce::String NETWORK_VOLTAGE_TYPE;
    juce::uint16 MAX_ANALOG_IN = 0;
    juce::uint16 MAX_ANALOG_OUT = 0;
};

/** The process-wide registry of definitions, looked up by ID or by name. */
class XDefinitionLibraryManager
{
public:
    /** The definition with that ID, or null (logged). */
    static XObjectDefinition* XgetDefinition (juce::uint32 definitionID);

    /** The definition with that exact name, or null (logged). */
    static XObjectDefinition* XgetDefinition (const juce::String& definitionName);

    /** Adds a definition to the registry, which owns it from then on. */
    static void XaddDefinition (std::unique_ptr<XObjectDefinition> definition);

    /** Frees every definition (program end). */
    static void XclearDefinitions();

private:
    static juce::OwnedArray<XObjectDefinition>& xdefinitions();
};
