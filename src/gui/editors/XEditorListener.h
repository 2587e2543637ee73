#pragma once

#include <juce_core/juce_core.h>

class XAWDSPModuleComponent;
class XBaseContainer;
class XBaseDevice;
class XCTLModuleComponent;
class XDSPModuleComponent;

/** The kind of child editor a host is asked for: 0 the component itself is the container to
    edit; 1 a container the component holds (its web server, its CAN controller, a control
    device below its DSP device). Hosts key child editors by component ID and this kind. */
enum QueltoContainerComponentType : juce::int32
{
    QUELTO_CONTAINER_COMPONENT_SELF = 0,
    QUELTO_CONTAINER_COMPONENT_HELD = 1
};

/** The side panels of the main window and the page list of a multi-page editor. */
enum QueltoTopLevelPanelType : juce::int32
{
    QUELTO_TOP_LEVEL_PALETTE_PANEL = 0,
    QUELTO_TOP_LEVEL_PROPERTY_PANEL = 1,
    QUELTO_TOP_LEVEL_PAGE_LIST = 2
};

/** How an editor asks its host panel for child editors and tells it of deletions, its size
    and drag positions (editors never open other editors themselves). Every operation has an
    empty default so a host implements what it serves. */
class XEditorListener
{
public:
    virtual ~XEditorListener() = default;

    virtual void XeditContainerRequest (juce::uint16 componentID, QueltoContainerComponentType kind, XBaseContainer* container, int hint)
    { juce::ignoreUnused (componentID, kind, container, hint); }
    virtual void XdestroyContainerEditorRequest (juce::uint16 componentID, XBaseContainer* container) { juce::ignoreUnused (componentID, container); }
    virtual void XeditDSPParameterRequest (juce::uint16 componentID, XDSPModuleComponent* module) { juce::ignoreUnused (componentID, module); }
    virtual void XeditAWDSPParameterRequest (juce::uint16 componentID, XAWDSPModuleComponent* module) { juce::ignoreUnused (componentID, module); }
    virtual void XeditSimpleDSPDeviceParameterRequest (juce::uint16 componentID, XBaseDevice* device, juce::String& name, XDSPModuleComponent* module)
    { juce::ignoreUnused (componentID, device, name, module); }
    virtual void XeditDSPMicPreParameterRequest (juce::uint16 componentID, juce::String& panelName, XDSPModuleComponent* micPreModule,
                                                 XDSPModuleComponent* sysComp, XDSPModuleComponent* hwComp)
    { juce::ignoreUnused (componentID, panelName, micPreModule, sysComp, hwComp); }
    virtual void XeditSystemMIPsRequest (juce::uint16 componentID, XDSPModuleComponent* first, XDSPModuleComponent* second)
    { juce::ignoreUnused (componentID, first, second); }
    virtual void XdestroyDSPCTLParameterEditorRequest (juce::uint16 componentID) { juce::ignoreUnused (componentID); }
    virtual void XcheckDSPCTLParameterEditorOpenedRequest (juce::uint16 componentID, bool& opened) { juce::ignoreUnused (componentID, opened); }
    virtual void XeditCTLParameterRequest (juce::uint16 componentID, XCTLModuleComponent* block) { juce::ignoreUnused (componentID, block); }
    virtual void XeditDeviceControlContainerRequest (juce::uint16 componentID, XBaseDevice* device) { juce::ignoreUnused (componentID, device); }
    virtual void XdestroyDeviceControlContainerRequest (juce::uint16 componentID, XBaseDevice* device) { juce::ignoreUnused (componentID, device); }
    virtual void XeditComponentRemoveRequest (juce::uint16 componentID) { juce::ignoreUnused (componentID); }
    virtual void XeditorResized (int width, int height) { juce::ignoreUnused (width, height); }
    virtual void XeditorDragAndDropMousePosition (int x, int y) { juce::ignoreUnused (x, y); }
};

/** Follows the size of the palette panel (0), the property panel (1) and the page list (2). */
class XTopLevelPanelResizeListener
{
public:
    virtual ~XTopLevelPanelResizeListener() = default;
    virtual void XtopLevelPanelResizedHandler (QueltoTopLevelPanelType panel) = 0;
};

/** Told by a control display that the user asks for another page or to log out. */
class XControlPanelPageChangeListener
{
public:
    virtual ~XControlPanelPageChangeListener() = default;
    virtual void XpageChangeRequestHandler (const juce::String& page) = 0;
    virtual void XpageLogoutRequestHandler() = 0;
    virtual void XpanelLogoutRequestHandler() = 0;
};
