#pragma once

#include "ids/XDSPModuleDescription.h"
#include "model/core/QueltoBaseObject.h"

#include <map>
#include <memory>
#include <optional>

/** One module parameter offered to 3rd-party control systems under a name. Only the name and
    the address are kept in files; the other fields are filled when the offers of a project are
    gathered for a list or an export. The texts are held as copies, so a gathered list may
    outlive the device and module it was filled from. */
struct XDSP3rdPartyConfigData
{
    bool filled = false;
    juce::uint32 sequenceNo = 0;
    std::optional<juce::String> deviceName;
    std::optional<juce::String> moduleName;
    juce::uint16 deviceID = 0;
    juce::uint16 moduleID = 0;
    int channel = 0;
    int aux = 0;
    std::optional<juce::String> parameterName;
    juce::uint8 thirdType = 0;
    bool isModuleType1 = true;
    juce::String maxText;
    juce::String minText;
    int maxValue = 0;
    int minValue = 0;
    bool thirdToggle = false;
    bool thirdInc = false;
    /** The module no longer has the channel: the name is listed so and not given to the unit. */
    bool channelGone = false;

    juce::String name;
    XDSPParameterDescription description;
    juce::int32 key = -1;

    /** The key from the description when it is not computed yet. */
    juce::int32 XgenerateKey();

    static const juce::String C_3rdPartyNameTag;
    static const juce::String C_endQuote;

    /** The label rows naming the 3rd-party data types 0 to 3: none, boolean, string, number. */
    static constexpr juce::int32 C_typeNameID[4] = { 453, 492, 491, 490 };
};

/** The order of gathered offers: device name, module name, channel, aux, parameter ID. An
    offer without its device or module text is equal to every other. */
struct XDSP3rdPartyConfigComparator
{
    static int compareElements (const XDSP3rdPartyConfigData* first, const XDSP3rdPartyConfigData* second) noexcept;

    /** Inserts the offer after every entry it is not smaller than. */
    static void XinsertSorted (juce::Array<XDSP3rdPartyConfigData*>& list, XDSP3rdPartyConfigData* entry);
};

/** The offers of one DSP module, one per parameter key, with the device's limit on offers.
    Saved as the module's DSP_3RDPARTY_LIST child; owned by the module. */
class XDSP3rdPartyControlList : public XBaseObject
{
public:
    XDSP3rdPartyControlList() = default;
    ~XDSP3rdPartyControlList() override = default;

    static constexpr QueltoObjectID C_objectID = 230003;

    /** The list a module makes for itself: 1000 offers on card-based families, 100 on Pelorand. */
    static std::unique_ptr<XDSP3rdPartyControlList> XcreateList (const XBaseObject* owner, int dspType);

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXML (juce::XmlElement* element) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;

    /** Stores an offer under its key; a key already present is refused (logged). */
    bool xaddConfig (std::unique_ptr<XDSP3rdPartyConfigData> config);

    /** Takes the offer of the key out and frees it; false (logged) when there is none. */
    bool xremoveConfig (juce::int32 key);

    XDSP3rdPartyConfigData* XfindConfig (juce::int32 key) const;
    int XgetConfigCount() const noexcept { return (int) configs.size(); }

    std::map<juce::int32, std::unique_ptr<XDSP3rdPartyConfigData>> configs;
    juce::uint32 maxConfig = 100;

    static const juce::String C_maxConfigTag;
};
