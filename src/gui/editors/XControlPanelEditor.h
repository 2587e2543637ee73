#pragma once

#include "gui/editors/XBaseEditor.h"

class XDeviceGenericParameterID;
class XObjectDefinition;
class XProjectPreset;

/** The editor of one control-panel page (of a device, a Lua driver document or the project's
    web pages). The user builds the page from the palette (controls, 3rd-party and generic
    controls, project presets as preset buttons) and from views dragged off another canvas; the
    editor decides what this page may hold, places the new element on the grid inside the page
    and names what it refused. Outside editing it runs the page: every control in operation,
    bound to the project's offline values or to a unit's proxies. It draws the page's background
    picture or colour and, while the page is empty, a hint how to fill it. Message thread only. */
class XControlPanelEditor : public XBaseEditor
{
public:
    explicit XControlPanelEditor (XBaseContainer* container);
    ~XControlPanelEditor() override;

    bool XaddChild (XBaseObject* child) override;
    void XremoveChild (XBaseObject* child) override;
    using XBaseEditor::XremoveChild;
    void XsetGUIContainerMode (QueltoGUIOperatingMode mode) override;
    void XcontainerBackgroundChangedHandler (const juce::String& colourName, const juce::String& imageName) override;
    void paint (juce::Graphics& g) override;
    void XsetEditingState (bool editable) override;
    bool XdropOrPasteComponentToContainer (XSizableComponent* component) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails&) override {}

    /** Binds every control to a unit's proxies, or to the offline values for device 0. */
    void XsetDisplayAssociatedDevice (juce::int64 deviceID, XDeviceGenericParameterID* parameter);

    /** Subscribes the controls in operation while the panel is shown and online. */
    void XcheckEditorVarnelSubscriptionState (bool shown, bool online);

    juce::Image backgroundImage;
    juce::int32 backgroundImageWidth = 0;
    juce::int32 backgroundImageHeight = 0;
    bool varnelSubscribed = false;

private:
    /** False for a page whose owner keeps Varnel-family controls off its panels. */
    bool xsupportsVarnel() const;

    /** The new element at the drop point, placed; destroyed when the page refuses it. */
    void xplaceAt (std::unique_ptr<XBaseObject> object, juce::Point<int> at);

    void xdropControl (juce::int32 kind, XObjectDefinition& definition, juce::Point<int> at);
    void xdropPreset (XProjectPreset& preset, juce::Point<int> at);
    void xdropViews (const juce::Array<XBaseObject*>& views, juce::Point<int> at);
};
