#pragma once

#include "gui/panels/XEditorPanel.h"
#include "model/project/XProjectContainer.h"
#include "model/project/XProjectPresets.h"

class XProjectEditor;

/** The project window: the project's title bar (name, save and close buttons, preset picker,
    tile and resume of the child windows, design or online mode) over the project's editor,
    which opens the child editor and control panels. A preset picked in design mode is recalled
    on the design, online on the live units. The window follows the project's preset list and
    3rd-party control configurations while it shows them. Message thread only. */
class XProjectEditorPanel : public XEditorPanel,
                            public XProjectPresetContainerListener,
                            public XProject3rdPartyConfigListener
{
public:
    /** Always a top-level panel with the project title bar, whatever is asked. */
    explicit XProjectEditorPanel (XBaseTitleBarPanel* parent = nullptr, QueltoTitleBarTypes type = 1);
    ~XProjectEditorPanel() override;

    void XsetEditor (XBaseEditor* editor) override;
    void XtitleButtonActionHandler (int button) override;
    void XtitleComboBoxActionHandler (int itemID) override;
    void XpanelCloseHandler (juce::Component* child) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void resized() override;

    // The child requests of the editor, after which the tile button follows the open children.
    void XeditContainerRequest (juce::uint16 componentID, QueltoContainerComponentType kind, XBaseContainer* container, int hint) override;
    void XeditDSPParameterRequest (juce::uint16 componentID, XDSPModuleComponent* module) override;
    void XeditAWDSPParameterRequest (juce::uint16 componentID, XAWDSPModuleComponent* module) override;
    void XeditDSPMicPreParameterRequest (juce::uint16 componentID, juce::String& name, XDSPModuleComponent* first,
                                         XDSPModuleComponent* second, XDSPModuleComponent* third) override;
    void XeditCTLParameterRequest (juce::uint16 componentID, XCTLModuleComponent* block) override;
    void XeditDeviceControlContainerRequest (juce::uint16 componentID, XBaseDevice* device) override;
    void XeditSimpleDSPDeviceParameterRequest (juce::uint16 componentID, XBaseDevice* device, juce::String& title, XDSPModuleComponent* module) override;

    // XProjectPresetContainerListener, XProject3rdPartyConfigListener
    void XpresetModified (XBaseObject* presetList) override;
    void X3rdPartyConfigModified() override;

    /** With false the panel leaves online mode. */
    void xgoOnline (bool goOnline, bool ask);

    XProjectTitleBar* XgetProjectTitleBar() const { return dynamic_cast<XProjectTitleBar*> (titleBar.get()); }

    bool online = false;
    bool monitoring = false;   // units pushed to are still being watched

private:
    /** The hosted project editor, its project and the project's preset list (null when any is missing). */
    XProjectEditor* xprojectEditor() const;
    XProjectContainer* xproject() const;

    /** Refills the preset picker from the list, its design-mode preset picked. */
    void xfillPresetPicker (XProjectPresetContainer& presets);

    /** Tiles the visible child windows of this panel by their place, top to bottom, then left to right. */
    void xtileChildren();
    void xresumeChildren();

    /** The tile button shows for two to four open children, none maximised; resume while tiled. */
    void xupdateTileButtons();

    /** Leaves the project's listener lists (while the project is still there). */
    void xleaveProject();

    void xrecallPreset (int itemID);

    XProjectContainer* project = nullptr;
    juce::WeakReference<XProjectPresetContainer> presetList;
};
