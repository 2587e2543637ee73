#pragma once

#include "model/core/QueltoBaseObject.h"
#include "model/core/XBOMData.h"
#include "services/XListenerCalls.h"

#include <juce_events/juce_events.h>

class XComponent;
class XObjectDefinition;

/** Told when a component is destroyed (views attach themselves to their model). */
class XComponentDestroyedListener
{
public:
    virtual ~XComponentDestroyedListener() = default;
    virtual void XcomponentDestroyedHandler (XComponent* component) = 0;
};

/** Every model object the user places, connects or edits: its definition, its modified state
    with change messages that climb to the document, the override texts of the bill of materials,
    and the requests that climb to the parent that answers them. */
class XComponent : public XBaseObject,
                   public juce::ChangeBroadcaster,
                   public juce::ChangeListener,
                   public juce::ActionListener
{
public:
    XComponent() = default;
    ~XComponent() override;

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXML (juce::XmlElement* element) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    bool XreMapObjectID (QueltoObjectID newObjectID) override;

    virtual void XfillBOMList (XBOMData* data, bool add, bool& added, XBOMList& list, bool newItem, int& itemNumber, int& cableNumber);
    virtual bool XallowDelete();
    virtual bool XallowCopy();
    virtual void XpropagateParentModifiedState (bool modified);
    virtual bool XpropagateParentCheck3rdPartyControlConfigNameRequest (juce::uint16 deviceComponentID, juce::String& name);
    virtual int XpropagateParentCheck3rdPartyControlConfigCountRequest (juce::uint16 deviceComponentID);
    virtual bool XpropagateParentSet3rdPartyControlConfigRequest (int index, juce::uint16 deviceComponentID, juce::uint16 controlID, juce::String& name);
    virtual bool XpropagateParentRemove3rdPartyControlConfigRequest (int index, juce::uint16 deviceComponentID, juce::uint16 controlID);
    virtual bool XpropagateParentCheckConfigIPUsedRequest (juce::String& address, juce::String& owner);
    virtual bool XpropagateChildModifiedState (bool modified);
    virtual void XtriggerSizableComponentDataModelUpdatedCallback();
    virtual bool XtriggerConnectivityComponentCheckLabelName (bool propagate, XComponent* source, XComponent* excluded, juce::String& label, juce::String& message);
    virtual bool XtriggerConnectivityComponentLabelChange (bool propagate, XComponent* source, XComponent* excluded, bool flag, juce::String& label);
    virtual bool XtriggerConnectivityComponentPostLabelChangeProcessing (bool propagate, XComponent* source, XComponent* excluded, juce::String& label);
    virtual XComponent* XgetContainerComponent();
    virtual juce::uint16 XgetAssociatedDeviceProjectID();
    virtual void XdisconnectComponent();
    virtual void XupdateParentContainer (XComponent* container);

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void actionListenerCallback (const juce::String& message) override;

    /** The project document that holds this component, or null. */
    XComponent* XgetContainerProject();

    /** The component as its properties show it: its type (its definition's description,
        "Unknown" without one) and its ID ("Preset Button 1"). */
    juce::String XgetTypeAndIDText() const;

    /** Called on a component an undo brought back, and on everything it holds: it registers
        again where its kind registers (its list, its names). A line naming what it could not
        take back goes to notRestored. */
    virtual void XrejoinAfterUndo (juce::StringArray& notRestored) { juce::ignoreUnused (notRestored); }

    /** Called before an undo copies a snapshot of this component back onto it: the component
        writes into the snapshot what it keeps whatever step the snapshot belongs to (a device
        keeps the cards its design follows, which change only together with the design). */
    virtual void XkeepThroughUndoSnapshot (XBaseObject& snapshot) { juce::ignoreUnused (snapshot); }

    /** Views attach and detach themselves; each listener is held once. */
    void XaddDestroyedListener (XComponentDestroyedListener* listener);
    void XremoveDestroyedListener (XComponentDestroyedListener* listener);

    /** The parent seen as a component, or null. */
    XComponent* XgetParentComponent() const;

    bool modified = false;
    XObjectDefinition* definition = nullptr;
    XComponent* containerComponent = nullptr;
    juce::String overrideModel;
    juce::String overrideManufacturer;
    bool nonEditable = false;
    XListenerArray<XComponentDestroyedListener> destroyedListeners;

    static const juce::String C_blackColourName;
    static const juce::String C_whiteColourName;
    static const juce::String C_darkGreyColourName;
    static const juce::String C_limeColourName;
    static const juce::String C_transparentBlackName;
    static const juce::String C_transparentWhiteName;
    static const juce::String C_transparentName;
    static const juce::String C_componentIDTag;
    static const juce::String C_displayOrderTag;
    static const juce::String C_nonEditTag;
    static const juce::String C_overrideModelTag;
    static const juce::String C_overrideManufacturerTag;

protected:
    /** The warning box (title "Warning Detected.", buttons Ok and Cancel); true for Ok. */
    static bool xshowWarningMessage (const juce::String& text);

    /** The question box (title "Please Select", buttons Yes and No); true for Yes. */
    static bool xshowYesNoMessage (const juce::String& text);

    /** Looks the definition of the current object ID up again. */
    void xlookUpDefinition();

private:
    // Undo records and windows hold components they do not own by weak reference.
    JUCE_DECLARE_WEAK_REFERENCEABLE (XComponent)
};

/** The project document class; defined by the project model. */
class XProjectContainer;
