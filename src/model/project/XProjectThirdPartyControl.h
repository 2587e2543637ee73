#pragma once

#include "ids/XDSPQueltoParameterID.h"
#include "model/core/XUndoableContainer.h"
#include "model/project/XReference.h"

/** One entry of a site master's 3rd-party control list: the name under which an outside
    control system reaches a DSP parameter, and that parameter's precision. */
class XProjectThirdPartyControlComponent : public XNamedComponent,
                                           public XReferenceHolder
{
public:
    XProjectThirdPartyControlComponent() = default;
    ~XProjectThirdPartyControlComponent() override = default;

    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;

    /** The entry's parameter as the project's references see it. */
    void XforEachReference (const XReferenceVisit& visit) override;

    XDSPQueltoParameterID parameter;
    juce::int32 precision = 0;
};

/** A site master's 3rd-party control list: its entries, with names unique without regard to
    letter case, and the rules for adding parameters and renaming entries. */
class XProjectThirdPartyControlContainer : public XNamedContainer
{
public:
    XProjectThirdPartyControlContainer();
    ~XProjectThirdPartyControlContainer() override = default;

    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;

    /** The 3rd-party control editor of the list (panel type 0). */
    bool XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors) override;

    /** Whether an entry for the parameter may be added; the reason for the user otherwise. */
    bool XaddControlParameterOkay (const XDSPQueltoParameterID* candidate, juce::String& message);

    /** Renames the entry of the parameter; the reason for the user when refused. */
    bool XrenameControlObjectName (const XDSPQueltoParameterID* candidate, const juce::String& newName, juce::String& message);

    /** Inserts every entry into the list, sorted by name (exact) or by the parameter's device;
        the list is not emptied first and equal keys do not keep their child order. */
    void Xfill3rdPartyControlList (juce::Array<XProjectThirdPartyControlComponent*>& list, bool byName);

    /** "3rd Party Control Elements". */
    int XgetEditorLabelRow() const override { return C_editorLabelRow; }

    static const juce::String C_allowedXMLNode[1];
    static constexpr int C_editorLabelRow = 704;
};
