/*
 * Maps numeric object IDs to table rows holding a class name and a family, and keeps a second
 * table of IDs that are refused, with the kind of refusal. The ID lists are written as text, so
 * the first lookup in a table parses them into a sorted index of ranges, which later lookups
 * share. A lookup tries a small cache belonging to the calling thread, then a binary search of the
 * index, and turns the resulting row number into a pointer into the table, or null. The two tables
 * have separate indexes and caches, because a row number means something only within its own
 * table.
 */
#include "model/core/XObjectIDTable.h"

#include <algorithm>

namespace XObjectIDTableData
{
    using F = QueltoObjectFamily;

    // The first value lists IDs and inclusive ID ranges, in the form XparseRanges reads. The third
    // value is C_noObjectID or the ID of another row, one of family F::view: 65520 carries 500003,
    // which is covered by "500002-500003". A new number there therefore needs a view row too. A
    // class can take several rows when its other values differ, as XDSPCompilableComponent does
    // with 500000 and 500002. An ID must belong to one row, since the search settles on a single
    // range. Row order doesn't affect lookups, but XgetRows exposes it.
    const std::vector<XObjectIDRow> rows {
    
        // DSP, AW and option-card modules
        { "1-2,5-36,39,41-42,51,53-60,62,65-66,68,70-71,75-77,79,86-87,89,92-97,99-100,103-105,107-114,120,124-125,144,149-151,157,512-523,525-535,1001-1006,65498-65504,65516,65518-65519,65528-65531,65600-65603", "XDSPCompilableComponent", 500000, false, F::module },
        { "3-4,116-117", "XDSPAudioIOModuleComponent", 500001, false, F::module },
        { "63-64", "XDSPNetworkIOModuleComponent", 500001, false, F::module },
        { "73-74,118-119,121", "XDSPLogicIOModuleComponent", 500001, false, F::module },
        { "122-123", "XDSPControlIOModuleComponent", 500001, false, F::module },
        { "137-138", "XDSPCompilableComponent", 500002, false, F::module },
        { "2057,2067-2068,2076,2155,4096-8192", "XAWDSPModuleComponent", 500008, false, F::module },
        { "64000", "XDSPFeedbackModuleComponent", 500007, false, F::module },
        { "65505", "XDSPRelayPhysicalOutputCardComponent", 500002, false, F::module },
        { "65506-65507", "XDSPSerialPhysicalIOCardComponent", 500002, false, F::module },
        { "65508-65509", "XDSPNetworkControlPhysicalIOCardComponent", 500002, false, F::module },
        { "65510-65511", "XDSPNetworkLogicPhysicalIOCardComponent", 500002, false, F::module },
        { "65512-65515,65526-65527", "XDSPAudioPhysicalIOCardComponent", 500002, false, F::module },
        { "65517", "XDSPActionTriggerCompilableComponent", 500000, false, F::module },
        { "65520", "XDSPTriggerActionIOCardComponent", 500003, false, F::module },
        { "65521", "XDSPControlPhysicalIOCardComponent", 500002, false, F::module },
        { "65522-65523", "XDSPLogicPhysicalIOCardComponent", 500002, false, F::module },
        { "65524-65525", "XDSPNetworkPhysicalIOCardComponent", 500002, false, F::module },
    
        // System components and system drawing elements
        { "65532-65534,66000,70000-70009,70012-70014,70018-70020,75000-75014,76000-76029,77000-77004,78000", "XSystemComponent", 501000, false, F::component },
        { "70010", "XDrawingLabelComponent", 501304, false, F::component },
        { "70011", "XDrawingRectangleComponent", 501311, false, F::component },
        { "70015", "XDrawingImageComponent", 501305, false, F::component },
        { "70016", "XDrawingLineComponent", 501314, false, F::component },
        { "70017", "XDrawingEllipseComponent", 501315, false, F::component },
    
        // Project presets, schedules and 3rd-party controls
        { "78100", "XProjectPresetContainer", C_noObjectID, false, F::container },
        { "78101", "XProjectPreset", C_noObjectID, false, F::component },
        { "78102", "XProjectScheduleContainer", C_noObjectID, true, F::container },
        { "78103,114001", "XProjectScheduleComponent", C_noObjectID, false, F::component },
        { "78104", "XProjectThirdPartyControlContainer", C_noObjectID, true, F::container },
        { "78105,114000", "XProjectThirdPartyControlComponent", C_noObjectID, false, F::component },
    
        // Generic I/O points and links
        { "80000", "RUZ", 500100, false, F::point },
        { "80001", "XCompilableIO", 500101, false, F::point },
        { "80002", "XSystemIO", 501101, false, F::point },
        { "80003", "XCompilableIO", 500150, false, F::point },
        { "90000", "XLink", 500200, false, F::link },
        { "90001", "XCompilableLink", 500201, false, F::link },
        { "90002", "XSystemLink", 501201, false, F::link },
        { "90003", "XCompilableLink", 500250, false, F::link },
    
        // Control elements and drawing elements
        { "112000-112002,112009,112011,112013-112014,112021,115001,116001", "XControlDialComponent", 501301, false, F::component },
        { "112003-112004,112007-112008,113002,115002,116002", "XControlMeterComponent", 501302, false, F::component },
        { "112005,112017-112020,115000,116000", "XControlButtonComponent", 501303, false, F::component },
        { "112006,115003,116003", "XControlLedComponent", 501306, false, F::component },
        { "112010", "XControlGraphComponent", 501309, false, F::component },
        { "112012", "XControlPresetButtonComponent", 501308, false, F::component },
        { "112015", "XControlPresetUpdateComponent", 501310, false, F::component },
        { "112016", "XDrawingPageButtonComponent", 501307, false, F::component },
        { "112022", "XDrawingPageLogoutButtonComponent", 501323, false, F::component },
        { "112023", "XDrawingPanelLogoutButtonComponent", 501324, false, F::component },
        { "112100", "XDrawingLabelComponent", 501304, false, F::component },
        { "112101", "XDrawingImageComponent", 501305, false, F::component },
        { "112102", "XDrawingRectangleComponent", 501311, false, F::component },
        { "112103", "XDrawingLineComponent", 501314, false, F::component },
        { "112104", "XDrawingEllipseComponent", 501315, false, F::component },
        { "112105", "XDrawingWebBrowserComponent", 501316, false, F::component },
        { "113000", "XControlMiniButtonComponent", 501312, false, F::component },
        { "113001", "XControlMiniDialComponent", 501313, false, F::component },
        { "113003", "XControlZorumControlComponent", 501319, false, F::component },
        { "113004", "XControlCANButtonComponent", 501320, false, F::component },
        { "113005", "XControlCANDialComponent", 501321, false, F::component },
        { "113006", "XControlTouchPanelLEDComponent", 501325, false, F::component },
        { "116004", "XControlTextBoxComponent", 501317, false, F::component },
        { "116005", "XControlCTLTextBoxComponent", 501318, false, F::component },
        { "116006", "XControlCTLTextEditorComponent", 501322, false, F::component },
    
        // Containers and documents
        { "130001", "XProjectContainer", C_noObjectID, true, F::container },
        { "130003,130007,130010,130019", "XControlPanelPCContainer", C_noObjectID, false, F::container },
        { "130004,130008,210000-210005", "XControlPanelMiniContainer", C_noObjectID, false, F::container },
        { "130005", "XSchematicContainer", C_noObjectID, true, F::container },
        { "130009,130013", "XControlPanelTouchContainer", C_noObjectID, false, F::container },
        { "130012", "XPelorandTouchDevice", 400004, true, F::device },
        { "130014", "XProjectWebServerContainer", C_noObjectID, true, F::container },
        { "130015", "XControlPanelWebContainer", C_noObjectID, false, F::container },
        { "130016", "XProjectThirdPartyControlContainer", C_noObjectID, true, F::container },
        { "130017", "XProjectScheduleContainer", C_noObjectID, true, F::container },
        { "130020", "XVarnelControlPanelContainer", C_noObjectID, false, F::container },
        { "130021", "XExpandableControlPanelContainer", C_noObjectID, false, F::container },
        { "130022", "XControlSchematicContainer", C_noObjectID, false, F::container },
        { "130023", "ZorumPanelContainer", C_noObjectID, false, F::container },
        { "130024", "XControlPanelCANContainer", C_noObjectID, false, F::container },
        { "130025", "XCANControllerContainer", C_noObjectID, false, F::container },
        { "130026", "XLuaDriverContainer", C_noObjectID, false, F::container },
        { "130027", "XControlPanelLuaContainer", C_noObjectID, false, F::container },
        { "130028", "XBrimcastelSchematicContainer", C_noObjectID, true, F::container },
        { "130029", "XBrimcastelWebServerContainer", C_noObjectID, true, F::container },
        { "130030", "TavlinLEDPanelContainer", C_noObjectID, false, F::container },
    
        // Pelorand console devices
        { "200000-200238", "XPelZidadidDevice", 400001, true, F::device },
    
        // Canvas and editors
        { "215000", "XControlDisplay", C_noObjectID, false, F::editor },
        { "220000", "XProjectEditor", C_noObjectID, false, F::editor },
        { "220001", "XSchematicEditor", C_noObjectID, false, F::editor },
        { "220002-220004,220006-220013", "XControlPanelEditor", C_noObjectID, false, F::editor },
        { "220005,220019", "XMiniControlPanelEditor", C_noObjectID, false, F::editor },
        { "220014", "XSM3rdPartyControlEditor", C_noObjectID, false, F::editor },
        { "220015", "XSchedulerEditor", C_noObjectID, false, F::editor },
        { "220017", "XControlSchematicEditor", C_noObjectID, false, F::editor },
        { "220018", "ZorumControlPanelEditor", C_noObjectID, false, F::editor },
        { "220020", "XLuaDriverScriptEditor", C_noObjectID, false, F::editor },
        { "220021", "XLuaDriverEditor", C_noObjectID, false, F::editor },
        { "220022", "TavlinLEDPanelEditor", C_noObjectID, false, F::editor },
    
        // Presets, 3rd-party control lists and editing attributes
        { "230000", "XModulePreset", C_noObjectID, false, F::attachment },
        { "230003", "XDSP3rdPartyControlList", C_noObjectID, false, F::attachment },
        { "231000", "XComponentEditingAttributes", C_noObjectID, false, F::attachment },
        { "231001", "XContainerEditingAttributes", C_noObjectID, false, F::attachment },
        { "231002", "XDSPComponentEditingAttributes", C_noObjectID, false, F::attachment },
    
        // Specific I/O points and links
        { "280000", "XLocalAudioIO", 500102, false, F::point },
        { "280001", "XLocalLogicIO", 500103, false, F::point },
        { "280002", "XSystemNetworkAudioIO", 501105, false, F::point },
        { "280003", "XSystemNetworkLogicIO", 501106, false, F::point },
        { "280004", "XSystemAudioIO", 501102, false, F::point },
        { "280005", "XSystemLogicIO", 501103, false, F::point },
        { "280006", "XLocalControlIO", 500104, false, F::point },
        { "280007", "XSystemNetworkControlIO", 501107, false, F::point },
        { "280008", "XSystemControlIO", 501104, false, F::point },
        { "280009", "XSystemEthernetIO", 501111, false, F::point },
        { "280010", "XSystemRS232IO", 501108, false, F::point },
        { "280011", "XSystemRS485IO", 501109, false, F::point },
        { "280012", "XSystemPotIO", 501110, false, F::point },
        { "280013", "XSystemDanteConnectionDetailIO", 501112, false, F::point },
        { "280014", "XDSPPhysicalAudioIO", 501113, false, F::point },
        { "280015", "XDSPPhysicalLogicIO", 501114, false, F::point },
        { "280016", "XDSPPhysicalControlIO", 501115, false, F::point },
        { "280017", "XCtlLogicIO", 500151, false, F::point },
        { "280018", "XCtlNumericIO", 500152, false, F::point },
        { "280019", "XCtlByteStreamIO", 500153, false, F::point },
        { "280020", "XSystemUSBIO", 501116, false, F::point },
        { "290000", "XLocalAudioLink", 500202, false, F::link },
        { "290001", "XLocalLogicLink", 500203, false, F::link },
        { "290002", "XSystemNetworkAudioLink", 501205, false, F::link },
        { "290003", "XSystemNetworkLogicLink", 501206, false, F::link },
        { "290004", "XSystemAudioLink", 501202, false, F::link },
        { "290005", "XSystemLogicLink", 501203, false, F::link },
        { "290006", "XLocalControlLink", 500204, false, F::link },
        { "290007", "XSystemNetworkControlLink", 501207, false, F::link },
        { "290008", "XSystemControlLink", 501204, false, F::link },
        { "290009", "XSystemEthernetLink", 501211, false, F::link },
        { "290010", "XSystemRS232Link", 501208, false, F::link },
        { "290011", "XSystemRS485Link", 501209, false, F::link },
        { "290012", "XSystemPotLink", 501210, false, F::link },
        { "290013", "XSystemDanteConnectionDetailLink", 501212, false, F::link },
        { "290014", "XCtlLogicLink", 500251, false, F::link },
        { "290015", "XCtlNumericLink", 500252, false, F::link },
        { "290016", "XCtlByteStreamLink", 500253, false, F::link },
        { "290017", "XSystemUSBLink", 501213, false, F::link },
    
        // Device proxies and DSP proxies
        { "300000", "XDeviceProxy", C_noObjectID, false, F::proxy },
        { "300001", "XPelorandDeviceProxy", C_noObjectID, false, F::proxy },
        { "300002", "XPelorandDSPDeviceProxy", C_noObjectID, false, F::proxy },
        { "300003", "XPelorandMiniDeviceProxy", C_noObjectID, false, F::proxy },
        { "300004", "XPelorandTouchDeviceProxy", C_noObjectID, false, F::proxy },
        { "300005", "XPelorandPCDeviceProxy", C_noObjectID, false, F::proxy },
        { "300006", "XDanteDeviceProxy", C_noObjectID, false, F::proxy },
        { "300007", "XVarnelDSPDeviceProxy", C_noObjectID, false, F::proxy },
        { "300008", "XPelorandSMDeviceProxy", C_noObjectID, false, F::proxy },
        { "300009", "XVarnelControlDeviceProxy", C_noObjectID, false, F::proxy },
        { "300010", "XIP232DeviceProxy", C_noObjectID, false, F::proxy },
        { "300011", "XTavlinDeviceProxy", C_noObjectID, false, F::proxy },
        { "300012", "XZorumDeviceProxy", C_noObjectID, false, F::proxy },
        { "300013", "XVarnelQVTIODeviceProxy", C_noObjectID, false, F::proxy },
        { "300014", "XVarnelWanDeviceProxy", C_noObjectID, false, F::proxy },
        { "300015", "XQVTDorveDeviceProxy", C_noObjectID, false, F::proxy },
        { "300016", "XBrimcastelDSPDeviceProxy", C_noObjectID, false, F::proxy },
        { "310001", "XDSPQueltoProxy", C_noObjectID, false, F::proxy },
        { "310002", "XDSP3rdPartyProxy", C_noObjectID, false, F::proxy },
        { "310003", "XDSPGenericProxy", C_noObjectID, false, F::proxy },
        { "310004", "XDSPBrimcastelProxy", C_noObjectID, false, F::proxy },
        { "310005", "XDSPBrimcastelLocalProxy", C_noObjectID, false, F::proxy },
    
        // Physical devices
        { "320000", "XPhysicalDevice", 400000, false, F::physicalDevice },
        { "320001", "XPelorandPhysicalDevice", 400001, false, F::physicalDevice },
        { "320002", "XPelorandDSPPhysicalDevice", 400002, false, F::physicalDevice },
        { "320003", "XPelorandMiniPhysicalDevice", 400003, false, F::physicalDevice },
        { "320004", "XPelorandTouchPhysicalDevice", 400004, false, F::physicalDevice },
        { "320005", "XPelorandPCPhysicalDevice", 400005, false, F::physicalDevice },
        { "320006", "XPelorandSMPhysicalDevice", 400005, false, F::physicalDevice },
        { "320007", "XDantePhysicalDevice", 400007, false, F::physicalDevice },
        { "320008", "XVarnelDSPPhysicalDevice", 400008, false, F::physicalDevice },
        { "320009", "XVarnelControlPhysicalDevice", 400009, false, F::physicalDevice },
        { "320010", "XIP232PhysicalDevice", 400011, false, F::physicalDevice },
        { "320011", "XTavlinPhysicalDevice", 400009, false, F::physicalDevice },
        { "320012", "XZorumPhysicalDevice", 400013, false, F::physicalDevice },
        { "320013", "XVarnelQVTIOPhysicalDevice", 400014, false, F::physicalDevice },
        { "320014", "XQVTDorvePhysicalDevice", 400013, false, F::physicalDevice },
        { "320015", "XBrimcastelDSPPhysicalDevice", 400015, false, F::physicalDevice },
    
        // Device views, network-view tiles and Dante views
        { "400000", "XDeviceGUIComponent", C_noObjectID, false, F::view },
        { "400001", "XPelorandDeviceGUIComponent", C_noObjectID, false, F::view },
        { "400002", "XPelorandDSPDeviceGUIComponent", C_noObjectID, false, F::view },
        { "400003", "XPelorandMiniDeviceGUIComponent", C_noObjectID, false, F::view },
        { "400004", "XPelorandTouchDeviceGUIComponent", C_noObjectID, false, F::view },
        { "400005", "XPelorandPCDeviceGUIComponent", C_noObjectID, false, F::view },
        { "400006", "XPelorandSMDeviceGUIComponent", C_noObjectID, false, F::view },
        { "400007", "XDanteDeviceGUIComponent", C_noObjectID, false, F::view },
        { "400008,400014", "XVarnelDSPDeviceGUIComponent", C_noObjectID, false, F::view },
        { "400009", "XVarnelControlDeviceGUIComponent", C_noObjectID, false, F::view },
        { "400010", "X3rdPartyDeviceGUIComponent", C_noObjectID, false, F::view },
        { "400011", "XIP232DeviceGUIComponent", C_noObjectID, false, F::view },
        { "400012", "XGenericDeviceGUIComponent", C_noObjectID, false, F::view },
        { "400013", "XZorumDeviceGUIComponent", C_noObjectID, false, F::view },
        { "400015", "XBrimcastelDSPDeviceGUIComponent", C_noObjectID, false, F::view },
        { "410000", "XNVDeviceGUIComponent", C_noObjectID, false, F::view },
        { "410001", "XNVPelorandDeviceGUIComponent", C_noObjectID, false, F::view },
        { "410002", "XNVPelorandDSPDeviceGUIComponent", C_noObjectID, false, F::view },
        { "410003", "XNVPelorandMiniDeviceGUIComponent", C_noObjectID, false, F::view },
        { "410004", "XNVPelorandTouchDeviceGUIComponent", C_noObjectID, false, F::view },
        { "410005", "XNVPelorandPCDeviceGUIComponent", C_noObjectID, false, F::view },
        { "410006", "XNVPelorandSMDeviceGUIComponent", C_noObjectID, false, F::view },
        { "410007", "XNVDanteDeviceGUIComponent", C_noObjectID, false, F::view },
        { "410008", "XNVVarnelDSPDeviceGUIComponent", C_noObjectID, false, F::view },
        { "410009", "XNVVarnelControlDeviceGUIComponent", C_noObjectID, false, F::view },
        { "410010", "XNVIP232DeviceGUIComponent", C_noObjectID, false, F::view },
        { "410011", "XNVZorumDeviceGUIComponent", C_noObjectID, false, F::view },
        { "410012", "XNVVarnelQVTIODeviceGUIComponent", C_noObjectID, false, F::view },
        { "410013", "XNVBrimcastelDSPDeviceGUIComponent", C_noObjectID, false, F::view },
        { "420000", "XDVDanteOverviewGUIComponent", C_noObjectID, false, F::view },
        { "420001", "XDVDanteDetailGUIComponent", C_noObjectID, false, F::view },
        { "420002", "XDVDanteHorTransmitterGUIComponent", C_noObjectID, false, F::view },
        { "420003", "XDVDanteVerReceiverGUIComponent", C_noObjectID, false, F::view },
    
        // Module, I/O point, link, control and drawing views
        { "500000", "XGUIDSPModuleComponent", C_noObjectID, false, F::view },
        { "500001", "XGUIDSPIOModuleComponent", C_noObjectID, false, F::view },
        { "500002-500003", "XGUIDSPPhysicalIOCardComponent", C_noObjectID, false, F::view },
        { "500004", "XGUICTLModuleComponent", C_noObjectID, false, F::view },
        { "500005", "XGUICTLIOModuleComponent", C_noObjectID, false, F::view },
        { "500006", "XGUICTLFeedbackModuleComponent", C_noObjectID, false, F::view },
        { "500007", "XGUIDSPFeedbackModuleComponent", C_noObjectID, false, F::view },
        { "500008", "XGUIAWDSPModuleComponent", C_noObjectID, false, F::view },
        { "500100", "XGUIIO", C_noObjectID, false, F::view },
        { "500101", "XGUIDSPIO", C_noObjectID, false, F::view },
        { "500102", "XGUIDSPLocalAudioIO", C_noObjectID, false, F::view },
        { "500103", "XGUIDSPLocalLogicIO", C_noObjectID, false, F::view },
        { "500104", "XGUIDSPLocalControlIO", C_noObjectID, false, F::view },
        { "500150", "XGUICTLIO", C_noObjectID, false, F::view },
        { "500151", "XGUICTLLogicIO", C_noObjectID, false, F::view },
        { "500152", "XGUICTLNumericIO", C_noObjectID, false, F::view },
        { "500153", "XGUICTLByteStreamIO", C_noObjectID, false, F::view },
        { "500200", "XGUILink", C_noObjectID, false, F::view },
        { "500201", "XGUIDSPLink", C_noObjectID, false, F::view },
        { "500202", "XGUIDSPLocalAudioLink", C_noObjectID, false, F::view },
        { "500203", "XGUIDSPLocalLogicLink", C_noObjectID, false, F::view },
        { "500204", "XGUIDSPLocalControlLink", C_noObjectID, false, F::view },
        { "500250", "XGUICTLLink", C_noObjectID, false, F::view },
        { "500251", "XGUICTLLogicLink", C_noObjectID, false, F::view },
        { "500252", "XGUICTLNumericLink", C_noObjectID, false, F::view },
        { "500253", "XGUICTLByteStreamLink", C_noObjectID, false, F::view },
        { "501000", "XGUISystemComponent", C_noObjectID, false, F::view },
        { "501101", "XGUISystemIO", C_noObjectID, false, F::view },
        { "501102", "XGUISystemAudioIO", C_noObjectID, false, F::view },
        { "501103", "XGUISystemLogicIO", C_noObjectID, false, F::view },
        { "501104", "XGUISystemControlIO", C_noObjectID, false, F::view },
        { "501105", "XGUISystemNetworkAudioIO", C_noObjectID, false, F::view },
        { "501106", "XGUISystemNetworkLogicIO", C_noObjectID, false, F::view },
        { "501107", "XGUISystemNetworkControlIO", C_noObjectID, false, F::view },
        { "501108", "XGUISystemRS232IO", C_noObjectID, false, F::view },
        { "501109", "XGUISystemRS485IO", C_noObjectID, false, F::view },
        { "501110", "XGUISystemPotIO", C_noObjectID, false, F::view },
        { "501111", "XGUISystemEthernetIO", C_noObjectID, false, F::view },
        { "501112", "XGUISystemDanteConnectionDetailIO", C_noObjectID, false, F::view },
        { "501113", "XGUIDSPPhysicalAudioIO", C_noObjectID, false, F::view },
        { "501114", "XGUIDSPPhysicalLogicIO", C_noObjectID, false, F::view },
        { "501115", "XGUIDSPPhysicalControlIO", C_noObjectID, false, F::view },
        { "501116", "XGUISystemUSBIO", C_noObjectID, false, F::view },
        { "501201-501204,501208-501211,501213", "XGUISystemLink", C_noObjectID, false, F::view },
        { "501205-501207", "XGUISystemNetworkLink", C_noObjectID, false, F::view },
        { "501212", "XGUISystemDanteConnectionDetailLink", C_noObjectID, false, F::view },
        { "501301", "XGUIControlDialComponent", C_noObjectID, false, F::view },
        { "501302", "XGUIControlMeterComponent", C_noObjectID, false, F::view },
        { "501303", "XGUIControlButtonComponent", C_noObjectID, false, F::view },
        { "501304", "XGUIDrawingLabelComponent", C_noObjectID, false, F::view },
        { "501305", "XGUIDrawingImageComponent", C_noObjectID, false, F::view },
        { "501306", "XGUIControlLedComponent", C_noObjectID, false, F::view },
        { "501307", "XGUIDrawingPageButtonComponent", C_noObjectID, false, F::view },
        { "501308", "XGUIControlPresetButtonComponent", C_noObjectID, false, F::view },
        { "501309", "XGUIControlGraphComponent", C_noObjectID, false, F::view },
        { "501310", "XGUIControlPresetUpdateComponent", C_noObjectID, false, F::view },
        { "501311", "XGUIDrawingRectangleComponent", C_noObjectID, false, F::view },
        { "501312", "XGUIControlMiniButtonComponent", C_noObjectID, false, F::view },
        { "501313", "XGUIControlMiniDialComponent", C_noObjectID, false, F::view },
        { "501314", "XGUIDrawingLineComponent", C_noObjectID, false, F::view },
        { "501315", "XGUIDrawingEllipseComponent", C_noObjectID, false, F::view },
        { "501316", "XGUIDrawingWebBrowserComponent", C_noObjectID, false, F::view },
        { "501317", "XGUIControlTextBoxComponent", C_noObjectID, false, F::view },
        { "501318", "XGUIControlCTLTextBoxComponent", C_noObjectID, false, F::view },
        { "501319", "XGUIControlZorumComponent", C_noObjectID, false, F::view },
        { "501320", "XGUIControlCANButtonComponent", C_noObjectID, false, F::view },
        { "501321", "XGUIControlCANDialComponent", C_noObjectID, false, F::view },
        { "501322", "XGUIControlCTLTextEditorComponent", C_noObjectID, false, F::view },
        { "501323", "XGUIDrawingPageLogoutButtonComponent", C_noObjectID, false, F::view },
        { "501324", "XGUIDrawingPanelLogoutButtonComponent", C_noObjectID, false, F::view },
        { "501325", "XGUIControlTouchPanelLEDComponent", C_noObjectID, false, F::view },
    
        // Option cards
        { "600000-600042,600100-600143,601000-601105", "XDeviceIOCard", C_noObjectID, false, F::card },
    
        // Project devices
        { "700000-700039,700050-700056,700071-700093,700150-700163,700202-700209,700250-700268,700270-700271,700300,700352-700360,700367-700381,700402-700407,700453-700479,700481,700500,700550,700610-700630,700800-700819,701204", "XPelorandDSPDevice", 400002, false, F::device },
        { "700057-700059,701002,900001-900006,950000-1999999", "XDanteDevice", 400007, false, F::device },
        { "700070,700164", "XPelorandSMDevice", 400006, false, F::device },
        { "700100-700103,700170-700171,700200-700201,700301-700302,700350-700351,700400-700401,700450-700451,700600-700601,701000", "XPelorandPCDevice", 400005, true, F::device },
        { "700104,700172,700211,700303,700361,700409,700452,700642", "XPelorandTouchDevice", 400004, true, F::device },
        { "700110-700114,700173-700177,700210,700362-700366,700408,700480,700640-700641", "XPelorandMiniDevice", 400003, false, F::device },
        { "700165-700166,701003,701012-701015,701029,701031-701032,701150-701152,702220-702222", "XVarnelControlDevice", 400009, true, F::device },
        { "700700-700701,701001,702100-702105", "XVarnelDSPDevice", 400008, false, F::device },
        { "700852-700867,701023,701025,701028,701030,705000-705001", "XVarnelQVTIODevice", 400014, true, F::device },
        { "701004,701006-701007,701036", "XGenericDevice", 400012, false, F::device },
        { "701005", "X3rdPartyDevice", 400010, false, F::device },
        { "701008-701011,701016-701020,701022,701024,701027,701033-701035,701037-701045,701100-701106,701200-701203,702200-702201,702210", "XVarnelDSPDevice", 400008, true, F::device },
        { "701021", "XZorumDevice", 400013, true, F::device },
        { "701026", "XQVTDorveDevice", 400013, true, F::device },
        { "701046", "XTundrikControlDevice", 400009, true, F::device },
        { "701500-701501", "XBrimcastelDSPDevice", 400015, false, F::device },
        { "702000", "XDanteConnectionDetailDevice", 420001, false, F::device },
        { "4000000-5999999", "XDanteLuaDevice", 400007, false, F::device },
    
        // Control-logic blocks
        { "800000", "XCTLLogicIOModuleComponent", 500005, false, F::module },
        { "800001", "XCTLNumericIOModuleComponent", 500005, false, F::module },
        { "800002", "XCTLBTCPIN_CComponent", 500004, false, F::module },
        { "800003", "XCTLBUDPIN_CComponent", 500004, false, F::module },
        { "800004", "XCTLBTCPOUTCComponent", 500004, false, F::module },
        { "800005", "XCTLBUDPOUTCComponent", 500004, false, F::module },
        { "800006", "XCTLBinaryIOModuleComponent", 500005, false, F::module },
        { "800007", "XCTLBUDPIO_CComponent", 500004, false, F::module },
        { "800100", "XCTLAND____CComponent", 500004, false, F::module },
        { "800101", "XCTLOR_____CComponent", 500004, false, F::module },
        { "800102", "XCTLNOT____CComponent", 500004, false, F::module },
        { "800103", "XCTLXOR____CComponent", 500004, false, F::module },
        { "800104", "XCTLLDELAY_CComponent", 500004, false, F::module },
        { "800105", "XCTLLTIMER_CComponent", 500004, false, F::module },
        { "800106", "XCTLLTRIG__CComponent", 500004, false, F::module },
        { "800107", "XCTLLFLICK_CComponent", 500004, false, F::module },
        { "800108", "XCTLLFLIPF_CComponent", 500004, false, F::module },
        { "800300", "XCTLNCONST_CComponent", 500004, false, F::module },
        { "800301", "XCTLNRCONV_CComponent", 500004, false, F::module },
        { "800302", "XCTLNIF____CComponent", 500004, false, F::module },
        { "800303", "XCTLNDELAY_CComponent", 500004, false, F::module },
        { "800304", "XCTLNADD___CComponent", 500004, false, F::module },
        { "800305", "XCTLNSUB___CComponent", 500004, false, F::module },
        { "800306", "XCTLNMULT__CComponent", 500004, false, F::module },
        { "800307", "XCTLNDIV___CComponent", 500004, false, F::module },
        { "800309", "XCTLNINC___CComponent", 500004, false, F::module },
        { "800311", "XCTLNBUFFERCComponent", 500004, false, F::module },
        { "800312", "XCTLNINSEL_CComponent", 500004, false, F::module },
        { "800313", "XCTLNOUTSELCComponent", 500004, false, F::module },
        { "800314", "XCTLNQUEUE_CComponent", 500004, false, F::module },
        { "800400", "XCTLBCONST_CComponent", 500004, false, F::module },
        { "800401", "XCTLBEXTRA_CComponent", 500004, false, F::module },
        { "800402", "XCTLBCOMB__CComponent", 500004, false, F::module },
        { "800403", "XCTLBIF____CComponent", 500004, false, F::module },
        { "800404", "XCTLBDELAY_CComponent", 500004, false, F::module },
        { "800405", "XCTLBBUFFERCComponent", 500004, false, F::module },
        { "800406", "XCTLBINSEL_CComponent", 500004, false, F::module },
        { "800407", "XCTLBOUTSELCComponent", 500004, false, F::module },
        { "800408", "XCTLBEXVAR_CComponent", 500004, false, F::module },
        { "800409", "XCTLBQUEUE_CComponent", 500004, false, F::module },
        { "800501", "XCTLLTON___CComponent", 500004, false, F::module },
        { "800502", "XCTLLTOB___CComponent", 500004, false, F::module },
        { "800503", "XCTLNTOL___CComponent", 500004, false, F::module },
        { "800504", "XCTLNTOB___CComponent", 500004, false, F::module },
        { "800505", "XCTLNTOBS__CComponent", 500004, false, F::module },
        { "800506", "XCTLBTOL___CComponent", 500004, false, F::module },
        { "800507", "XCTLBTON___CComponent", 500004, false, F::module },
        { "800508", "XCTLBSTON__CComponent", 500004, false, F::module },
        { "800600", "XCTLLFB____CComponent", 500006, false, F::module },
        { "800601", "XCTLNFB____CComponent", 500006, false, F::module },
        { "800602", "XCTLBFB____CComponent", 500006, false, F::module },
        { "800603", "XCTLLSTORE_CComponent", 500004, false, F::module },
        { "800604", "XCTLNSTORE_CComponent", 500004, false, F::module },
        { "800605", "XCTLBSTORE_CComponent", 500004, false, F::module },
        { "800700", "XCTLUIBTN__CComponent", 500004, false, F::module },
        { "800701", "XCTLUISLID_CComponent", 500004, false, F::module },
        { "800702", "XCTLUIMBTN_CComponent", 500004, false, F::module },
        { "800703", "XCTLUIRBTN_CComponent", 500004, false, F::module },
        { "800800", "XCTLULUA___CComponent", 500004, false, F::module },
    };

    // These lists use the same text format as the main table, but a lookup here yields a kind of
    // refusal instead of a class. XfindRow doesn't consult this table, so an ID listed in both
    // would be reported as known and as refused. When an ID gains a class, take it out here as it
    // goes into the main table, splitting a range if needed: 2000000-3999999 fills the whole gap
    // between two ranges used there.
    const std::vector<XRefusedObjectIDRow> refusedRows {
        { "610000-610019", QueltoRefusedObjectKind::dspProcessor },
        { "0,120000,130000,130002,130006,130011,130018,220016,230001-230002,240000-240040,243000-243020,245000,245001,245010,310000,2000000-3999999",
          QueltoRefusedObjectKind::notYetImplemented },
    };

    // One parsed piece of an ID list, tied to the row it came from. A row yields as many of these
    // as its list has comma-separated parts: "2057,2067-2068,2076,2155,4096-8192" gives five, all
    // with the same row number.
    struct Range
    {
        // Both ends belong to the range. A single ID is stored with equal ends, so 39 becomes 39
        // to 39 and needs no special case in the search.
        QueltoObjectID first, last;
        // Zero-based position in the table the index was built from. Being a number and not a
        // pointer, it lets one index type serve tables with different row types, but it must be
        // used with that same table.
        int row;
    };

    // Flattens a table into one list of ranges that can be binary searched. It is a template
    // because the two tables have different row types; all it needs from a row is its objectIDs
    // text. The result holds row numbers, so it stays right only while the table keeps its order,
    // which holds here because both tables are const.
    template <typename RowType>
    std::vector<Range> buildIndex (const std::vector<RowType>& table)
    {
        // Filled in table order first and sorted afterwards, so neither the rows nor the parts
        // within one list have to be written in ascending order.
        std::vector<Range> index;

        // The counter is an int because it is stored as the row number, and a signed type leaves
        // -1 free to mean "not found" in the functions below. The ID text is parsed here and not
        // during the search, so that cost is paid once per table.
        for (int i = 0; i < (int) table.size(); ++i)
            for (auto& r : XObjectIDTable::XparseRanges (table[(size_t) i].objectIDs))
                index.push_back ({ r.first, r.second, i });

        // The binary search needs ascending starts, and table order doesn't give them: in the main
        // table 3-4 from row 1 falls between 1-2 and 5-36 from row 0. Comparing starts alone is
        // enough as long as ranges don't overlap. With two equal starts, the order between them,
        // and so the row found, would be left to the sort.
        std::sort (index.begin(), index.end(), [] (const Range& a, const Range& b) { return a.first < b.first; });
        return index;
    }

    // Returns the row number whose range holds the ID, or -1. The index must be sorted by start
    // and free of overlaps, because just one candidate range is tested. In the main table, 36
    // leads to the range 5-36 and gives row 0, while 37 leads to the same range, lies past its end
    // and gives -1.
    int findIn (const std::vector<Range>& index, QueltoObjectID objectID)
    {
        // Finds the first range that starts after the ID, so the candidate is the range just
        // before it. A strict comparison is needed here: for 5 the result must be the range after
        // 5-36, so that stepping back lands on 5-36 itself. A lower bound would stop on 5-36, and
        // the step back would then pick 3-4.
        auto it = std::upper_bound (index.begin(), index.end(), objectID,
                                    [] (QueltoObjectID id, const Range& r) { return id < r.first; });

        // No range starts at or below the ID, as with 0 in the main table, whose lowest start is
        // 1. The same test catches an empty index, where begin and end are equal. It has to come
        // before the decrement, which isn't allowed on the begin iterator.
        if (it == index.begin())
            return -1;

        // Also right when the search ran off the end: an ID above the highest start then gets the
        // last range as its candidate.
        --it;
        // The start is already known to be at or below the ID, so just the end is left to check.
        // This is what rejects IDs in the gaps: in the main table 2500000 steps back to
        // 950000-1999999, exceeds its end and gives -1.
        return objectID <= it->last ? it->row : -1;
    }

    /** One thread's last finds, by object ID: a load or a copy asks for the same few IDs over and
        over. Zero-filled means empty (the stored row is offset by two, so -1 stays apart). */
    struct RecentFind
    {
        // Means nothing while rowPlusTwo is 0. An empty slot also holds ID 0 here, and 0 is an ID
        // that can be asked for, so this field alone can't tell whether the slot has been filled.
        QueltoObjectID objectID;
        // 0 marks an empty slot, 1 a remembered miss and 2 or more a found row: row 0 is kept as
        // 2, row 5 as 7. Remembering misses matters too, as an unknown ID asked for repeatedly
        // then skips the search.
        int rowPlusTwo;
    };

    using RecentFinds = RecentFind[64];

    // Puts a direct-mapped cache in front of findIn and gives the same answers, -1 included. The
    // cache must be used with one index for its whole life, since a slot records a row number but
    // not which index it came from. Entries don't go stale because the indexes are const. The
    // array is taken by reference, which keeps its size in the type and lets a new find be written
    // back to the caller's cache.
    int findRecent (const std::vector<Range>& index, RecentFinds& recent, QueltoObjectID objectID)
    {
        // Multiplicative hashing: the unsigned product wraps at 32 bits, and the shift keeps its
        // top 6 bits, a number from 0 to 63 that matches the 64 slots. Changing the size of
        // RecentFinds means changing the shift with it, or the subscript could run past the array
        // or leave slots unused. Neighbouring IDs are spread out: 1, 2 and 3 go to slots 39, 15
        // and 54. The cast makes the wrap well defined.
        auto& slot = recent[((juce::uint32) objectID * 2654435761u) >> 26];

        // Both tests are needed. Different IDs can share a slot, so the stored ID has to match,
        // and the check against 0 stops a lookup of ID 0 from matching a slot that is still
        // zero-filled. Without it, that lookup would return 0 - 2 = -2, which isn't a result
        // findIn can give.
        if (slot.rowPlusTwo != 0 && slot.objectID == objectID)
            return slot.rowPlusTwo - 2;

        // Reached for an empty slot and for one held by another ID. Two IDs that share a slot and
        // are asked for in turn push each other out, which costs a search each time but doesn't
        // change the result.
        const int row = findIn (index, objectID);
        // Replaces whatever the slot held; there is no second place to look. The offset here and
        // the subtraction in the hit path above must stay equal. A miss stores -1 + 2 = 1, so it
        // reads as filled and comes back as -1.
        slot = { objectID, row + 2 };
        // Returned exactly as findIn gave it, so a caller can't tell a cached answer from a fresh
        // one and needs a single test for a negative number.
        return row;
    }
}

// Gives the whole table in its written order, for callers that want to walk through it. It is a
// reference to the table itself, not a copy, and a row's objectIDs is still unparsed text, to be
// passed through XparseRanges if single IDs are needed.
const std::vector<XObjectIDRow>& XObjectIDTable::XgetRows()
{
    return XObjectIDTableData::rows;
}

// The counterpart for refused IDs. These rows are a separate list and don't show up in XgetRows,
// so code that must account for both known and refused IDs has to walk both.
const std::vector<XRefusedObjectIDRow>& XObjectIDTable::XgetRefusedRows()
{
    return XObjectIDTableData::refusedRows;
}

// Turns an ID list into pairs of first and last ID, both inclusive, in the order written:
// "1-2,5-36,39" gives 1 to 2, 5 to 36 and 39 to 39. Nothing is sorted, merged or checked here. The
// lower end has to be written first, because a pair such as 9 to 5 would match no ID in the
// search.
std::vector<std::pair<QueltoObjectID, QueltoObjectID>> XObjectIDTable::XparseRanges (const char* objectIDs)
{
    std::vector<std::pair<QueltoObjectID, QueltoObjectID>> ranges;

    // The comma separates parts and the dash joins the two ends of a range, so neither can serve
    // as anything else in a list. A negative ID can't be written, for instance: "-5" would be read
    // as 0 to 5.
    for (auto& part : juce::StringArray::fromTokens (objectIDs, ",", {}))
    {
        // With no dash in the part, JUCE returns the whole text here, so the same call reads a
        // single ID and the lower end of a range. Text that doesn't start with a number is read as
        // 0 without any error, so a typing mistake in a table doesn't announce itself.
        auto first = part.upToFirstOccurrenceOf ("-", false, false).getIntValue();
        // The test for a dash is needed because, unlike the call above, fromFirstOccurrenceOf
        // returns an empty string when there is none. That would be read as 0, turning 39 into the
        // range 39 to 0, which matches nothing.
        auto last = part.containsChar ('-') ? part.fromFirstOccurrenceOf ("-", false, false).getIntValue() : first;
        // Kept as a pair even for a single ID, so callers can treat every entry as a range.
        ranges.push_back ({ first, last });
    }

    return ranges;
}

// Returns the row for an ID, or null if the main table doesn't list it, which includes refused
// IDs; XfindRefusedRow can then tell whether the ID is a known refusal. The pointer refers to an
// element of the const table, so it stays valid while the program runs and must not be deleted.
// Call it after this file's tables have been set up, not from a static initialiser elsewhere, as
// the index is built just once from what the table holds then.
const XObjectIDRow* XObjectIDTable::XfindRow (QueltoObjectID objectID)
{
    // Built on the first call and kept. C++ guarantees that a local static is initialised once
    // even if several threads arrive together, and afterwards the index is just read, so lookups
    // take no lock of their own.
    static const auto index = XObjectIDTableData::buildIndex (XObjectIDTableData::rows);
    // Each thread gets its own cache, because findRecent writes to it and a shared one would need
    // locking. The empty braces zero-fill it, which is the state that marks every slot as empty. A
    // new thread therefore starts with no remembered finds and repeats the searches it needs.
    thread_local XObjectIDTableData::RecentFinds recent {};
    auto row = XObjectIDTableData::findRecent (index, recent, objectID);
    // The negative test must come before the subscript, since casting -1 to size_t would give a
    // huge position. The row number is applied to the same table the index was built from.
    return row < 0 ? nullptr : &XObjectIDTableData::rows[(size_t) row];
}

// Works like XfindRow but on the refused table, so null here means "not listed as refused" and not
// "known". For 130002 it returns the second row, whose kind is notYetImplemented, and for 610005
// the first, whose kind is dspProcessor. An ID missing from both tables gets null from both
// functions.
const XRefusedObjectIDRow* XObjectIDTable::XfindRefusedRow (QueltoObjectID objectID)
{
    // A separate static from the one in XfindRow, built when a refused ID is first looked up.
    // Sorting matters here as well: 0 belongs to the second row, yet must come before
    // 610000-610019 from the first.
    static const auto index = XObjectIDTableData::buildIndex (XObjectIDTableData::refusedRows);
    // Must not be shared with XfindRow. ID 0 is found here in row 1 and remembered as such; read
    // back through the other function, that would return row 1 of the main table, the one for IDs
    // 3-4 and 116-117.
    thread_local XObjectIDTableData::RecentFinds recent {};
    auto row = XObjectIDTableData::findRecent (index, recent, objectID);
    // As the table is const and doesn't grow, the address of an element can be handed out without
    // copying the row.
    return row < 0 ? nullptr : &XObjectIDTableData::refusedRows[(size_t) row];
}
