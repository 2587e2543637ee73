#pragma once

#include "model/dsp/XCompilableComponent.h"
#include "model/dsp/XDSP3rdPartyControlList.h"
#include "model/project/XReference.h"

#include <array>
#include <utility>
#include <vector>

class XUniqueName;

/** What every DSP-side module of a device's schematic has: a number of frequency bands, the
    parameters it offers to 3rd-party control, a validity mark, the I/O buffers of its points
    by point type during a compile, and the listeners told when its resource figures must be
    computed again. Written as a COMPONENT element. */
class XDSPModuleComponent : public XCompilableComponent,
                            public XReferenceHolder
{
public:
    XDSPModuleComponent() = default;
    ~XDSPModuleComponent() override;

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXML (juce::XmlElement* element) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    const juce::String& XgetModuleDefinitionName() override;

    /** Audio points draw from the audio allocator, logic and control points share the logic
        one. An exhausted allocator gives 0xFFFF and marks the maximum so. */
    juce::uint16 XgetNextIOBuffer (QueltoIOType type, juce::uint16& a, juce::uint16& b) override;
    void XreleaseIOBuffer (QueltoIOType type, juce::uint16 buffer) override;
    juce::uint16 XgetEmptyInputIOBuffer (QueltoIOType type, juce::uint16& a, juce::uint16& b) override;
    juce::uint16 XgetEmptyOutputIOBuffer (QueltoIOType type, juce::uint16& a, juce::uint16& b) override;

    /** "/D_B/" targets for binary values, "/DSP/" for the others. */
    XVarnelProcessType XdetermineVarnelProcessType (QueltoValueDataType type) override;
    XComponentEditingAttributes* XcreateEditingAttributes() override;

    /** The points that reach the device's physical channels (I/O modules); -1 for others. */
    virtual int XgetPhysicalInputConnection()  { return -1; }
    virtual int XgetPhysicalOutputConnection() { return -1; }

    /** The number of the module's first channel on the system modules (cards); 0 for others. */
    virtual int XgetModuleChannelOffset() { return 0; }

    /** Labels point index of the module's inputs (outputs) with the device's label of that
        channel: a label blank after trimming is stored empty. An index out of range changes
        nothing; otherwise the views are told. */
    void XsetInputPointLabel (int index, const juce::String& newLabel)  { xsetPointLabel (inputPoints, index, newLabel); }
    void XsetOutputPointLabel (int index, const juce::String& newLabel) { xsetPointLabel (outputPoints, index, newLabel); }

    /** Sets the band count (NUM_FRQ) and the base's copy. */
    void XsetBandCount (juce::int32 count) noexcept { numFrequencyBands = count; }
    juce::int32 XgetBandCount() const noexcept { return numFrequencyBands; }

    /** Pastes the shared parameter copy buffer when it comes from a module of this definition
        and shape; the listeners are told and the module marked modified. */
    bool XapplyParamCopyBuffer();

    //==============================================================================
    // 3rd-party control offers.

    /** Offers the parameter of the key under the name, or renames its offer; false when the
        name is taken (without regard to case) or the device's limit is reached. */
    bool Xset3rdPartyConfig (juce::int32 key, const juce::String& offerName, XUniqueName& names, juce::uint32& total);

    /** Withdraws the offer of the key, or every offer of the module for key -1. */
    bool Xremove3rdPartyConfig (juce::int32 key, XUniqueName& names, juce::uint32& total);

    /** Before the module leaves its schematic as a step that may be undone: it keeps a copy of
        its offers (the device releases their names as the module goes), which it offers again
        when an undo brings it back; a name another parameter took meanwhile stays with that one
        and is named in notRestored. The copy is not the module's offers: a module held for an
        undo is not in the design, so nothing counts, lists, compiles or pushes it. */
    void XholdThirdPartyOffersForUndo();
    void XrejoinAfterUndo (juce::StringArray& notRestored) override;

    /** Completes the module's offers with device, module and parameter details and inserts them,
        sorted, into the list; counter numbers them across the gathering. */
    void XfillModule3rdPartyControlConfigList (juce::Array<XDSP3rdPartyConfigData*>& list, int& counter, juce::uint16 deviceID,
                                               const juce::String& deviceName);

    /** Each offer names a channel of the module itself: one the module no longer has dangles. */
    void XforEachReference (const XReferenceVisit& visit) override;

    //==============================================================================
    void XaddResourceListener (XModuleComponentListener* listener)    { resourceListeners.addIfNotAlreadyThere (listener); }
    void XremoveResourceListener (XModuleComponentListener* listener) { resourceListeners.removeAllInstancesOf (listener); }

    /** Asks every resource listener, last registered first, to compute the module's figures. */
    void XrequestResourceUpdate();

    /** The label of band b of a graphic equaliser of that many bands (31, 15 or 10; others "20"). */
    static const juce::String& XgetGEQBandLabel (int bandCount, int band) noexcept;

    std::unique_ptr<XDSP3rdPartyControlList> thirdPartyList;
    /** The offers (key, name) held while the module is out for an undo. */
    std::vector<std::pair<juce::int32, juce::String>> heldThirdPartyOffers;
    bool valid = true;
    juce::Array<XModuleComponentListener*> resourceListeners;

    static const juce::String C_numFrequencyTag;
    static const juce::String C_invalidModuleTag;
    static const std::array<juce::String, 31> C_GEQFrequencyLabelString;
    static const juce::int32 C_firTapTable[12];

protected:
    /** The allocator of the point type, null (logged under the operation) for other types. */
    XUniqueIOBufferID* xallocatorFor (QueltoIOType type, const char* operation) const;

    /** The rule of Dante output channels: a label may be neither empty nor the label (or, for
        an unlabelled one, the base label) of another input point of the given point type. False
        and the message row's text when refused. */
    bool xcheckDanteOutputLabel (const RUZ& changed, QueltoIOType comparedType, const juce::String& newLabel, juce::String& message) const;

    /** Tells the parent of a label as the device sees the channel: a point like the changed one,
        numbered as given, of the I/O type and the other direction. */
    void xhandLabelToDevice (RUZ& changed, QueltoIOType ioType, int number, XComponent* origin, juce::String& newLabel);

private:
    void xsetPointLabel (juce::Array<RUZ*>& list, int index, const juce::String& newLabel);

    juce::uint16 xtakeBuffer (QueltoIOType type, juce::uint16& a, juce::uint16& b, const char* operation,
                              juce::uint16 (*take) (XUniqueIOBufferID&));
};
