/*
 * Lists the shared colours, pin outlines and icons as rows of X-macros and expands those rows
 * inside XGUIConstant into static members. The source expands the same rows again to define, fill
 * and clear the members, so a colour or an image is added with one row, while a pin outline also
 * needs its shape built in XinitializeConstant. The members are plain mutable statics without a
 * lock. Paths and the cursor are raw pointers that XreleaseConstant deletes, so readers have to
 * come after XinitializeConstant and be finished before the release. The Dante overview path and
 * the stop cursor stand outside the lists and are handled by hand.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The colour palette, in two groups: the second is assigned after the Dante overview marker
// path is made. Each row: member, ARGB value.
#define XGUICONSTANT_COLOURS(X) \
    X (C_varnelMainCanvasColour, 0xFFCBCBCB) \
    X (C_networkViewDeviceColour, 0xFF57578E) \
    X (C_danteViewConnectionDetailIOColour, 0x6684A0E8) \
    X (C_danteViewTitleBackgroundColour, 0xFF828282) \
    X (C_danteViewTitleTextColour, 0xFFD2D2D2) \
    X (C_danteViewTransmitLabelBackgroundColour, 0xFFA2A2A2) \
    X (C_danteViewTransmitLabelTextColour, 0xFFE2E2E2) \
    X (C_danteViewReceiveLabelBackgroundColour, 0xFFA2A2A2) \
    X (C_danteViewReceiveLabelTextColour, 0xFFE2E2E2) \
    X (C_objectSelectionBackgroundColour, 0xFFBFC6CD) \
    X (C_objectSelectionTopLevelTextColour, 0xFF262626) \
    X (C_objectSelectionCategoryTextColour, 0xFF262626) \
    X (C_objectSelectionTextColour, 0xFF323232) \
    X (C_objectSelectionTextDisabledColour, 0xFF121212) \
    X (C_objectSelectionTitleBackgroundColour, 0xFF828282) \
    X (C_objectSelectionDisabledBackgroundColour, 0x99000000) \
    X (C_objectSelectionTitleTextColour, 0xFFD2D2D2) \
    X (C_propertyPanelBackgroundColour, 0xFFBFC6CD) \
    X (C_propertyPanelGroupBoxColour, 0xFFDDDDDD) \
    X (C_propertyPanelGroupTextColour, 0xFF323232) \
    X (C_propertyPanelTextColour, 0xFF4D4D4D) \
    X (C_propertyPanelTitleBackgroundColour, 0xFF828282) \
    X (C_propertyPanelDisabledBackgroundColour, 0x99000000) \
    X (C_propertyPanelTitleTextColour, 0xFFD2D2D2) \
    X (C_dialogScreenBackgroundColour, 0xFFBFC6CD) \
    X (C_dialogScreenGroupBoxColour, 0xFFDDDDDD) \
    X (C_dialogScreenGroupTextColour, 0xFF5D5D5D) \
    X (C_dialogScreenTextColour, 0xFF323232) \
    X (C_dialogScreenLabelColour, 0xFF494949) \
    X (C_dialogEditorBackgroundColour, 0xFFEEEEEE) \
    X (C_dialogEditorDisabledBackgroundColour, 0xFF9A9A9A) \
    X (C_componentDefaultBaseColour, 0x00000000) \
    X (C_componentDefaultBodyColour, 0xFF000000) \
    X (C_componentDefaultTextColour, 0xFFFFFFFF) \
    X (C_componentDefaultBorderColour, 0xFF2F4F4F) \
    X (C_componentDefaultGradientSideColour, 0xFF000000) \
    X (C_controlOffLineColour, 0xB2FFFFFF) \
    X (C_controlEditingColour, 0x00000000) \
    X (C_controlSelectedColour, 0x4CFFA500) \
    X (C_controlAllowDropColour, 0xB2008000) \
    X (C_controlBoundToNothingColour, 0x66B22222) \
    X (C_controlMiniHasDataColour, 0x80008000) \
    X (C_controlMiniNoDataColour, 0x4CFFC0CB) \
    X (C_controlToggleButtonCenterColour, 0xFFFF0000) \
    X (C_controlToggleButtonEdgeColour, 0xFF630000) \
    X (C_controlButtonOffCoverColour, 0x80000000) \
    X (C_controlButtonPressedCoverColour, 0x66FFC0CB) \
    X (C_controlButtonPressedCoverColour2x, 0x4CFF0000) \
    X (C_controlButtonPressedCoverColour4x, 0x80FF0000) \
    X (C_systemModuleDefualtBaseColour, 0xFF808080) \
    X (C_deviceDefaultBaseColour, 0xFFC0C0C0) \
    X (C_dspModuleDefaultBaseColour, 0xFF555555) \
    X (C_dspModuleDisabledBaseColour, 0xB25A0A0A) \
    X (C_dspModulePhysicalIOCardColour, 0xFF6060FF) \
    X (C_dspModuleAnalogInputCardColour, 0xFF60A060) \
    X (C_dspModuleAnalogOutputCardColour, 0xFF8273FF) \
    X (C_dspModuleLogicInputCardColour, 0xFFE0A050) \
    X (C_dspModuleLogicOutputCardColour, 0xFFD06A3E) \
    X (C_dspModuleDanteCardColour, 0xFFC0C0FF) \
    X (C_dspModuleActionTriggerCardColour, 0xFFC0C0FF) \
    X (C_dspModuleAesEbuICardColour, 0xFF808080) \
    X (C_dspModuleUSBCardColour, 0xFFC0C0C0) \
    X (C_dspModuleSerialCardColour, 0xFFE4CD05) \
    X (C_dspModuleBackgroundMessageColour, 0xFF808080) \
    X (C_ctlModuleDefaultBaseColour, 0xFF8A8A8A) \
    X (C_ctlModuleInputOutputBaseColour, 0xFFA0A0FF) \
    X (C_deviceMappableBaseColour, 0xFFA0A0A0) \
    X (C_componentMeterLedOnColour, 0xFF00A0DC) \
    X (C_componentMeterLedOffColour, 0xFF003232) \
    X (C_componentMeterLedPeakColour, 0xFFFF0000) \
    X (C_projectGoingOnlineColour, 0x99000000) \
    X (C_projectGoingOnlineTextColour, 0xFF33FF33) \
    X (C_editorColour, 0xFFEAEAEA) \
    X (C_editorBackColour, 0xFFCDCDCD) \
    X (C_editorProjectTitleBarColour, 0xFFA0A0A0) \
    X (C_editorProjectOnlineTitleBarColour, 0xFFA0A0A0) \
    X (C_editorTitleBarColour, 0xFF606060) \
    X (C_editorOnlineTitleBarColour, 0xFFD06060) \
    X (C_fieldEnabledColour, 0xFFEDEDED) \
    X (C_fieldDisabledColour, 0xFFAAAAAA) \
    X (C_localIOColour, 0x66FFC0CB) \
    X (C_networkIOColour, 0x66202020) \
    X (C_systemIOColour, 0x662020A0) \
    X (C_physicalIOColour, 0x66009000) \
    X (C_ctlIOColour, 0x66FFC0CB) \
    X (C_danteConnectionIOColour, 0x66FFA500) \
    X (C_ethernetIOColour, 0x66FFC0CB) \
    X (C_localIOConnectedColour, 0xFFFFC0CB) \
    X (C_networkIOConnectedColour, 0xFF202020) \
    X (C_systemIOConnectedColour, 0xFF2020A0) \
    X (C_physicalIOConnectedColour, 0xFF009000) \
    X (C_datneConnectionIOConnectedColour, 0xFF4AB436) \
    X (C_ethernetIOConnectedColour, 0xFFFFC0CB) \
    X (C_localLinkColour, 0xFF00008B) \
    X (C_networkLinkColour, 0xFF202020) \
    X (C_systemLinkColour, 0xFF2020A0) \
    X (C_ctlLinkColour, 0xFF00008B) \
    X (C_highlightedIOColour, 0xFFC6802F) \
    X (C_allowDropIOColour, 0xFFFF0000) \
    X (C_highlightedLinkColour, 0xFFFFA500) \
    X (C_danteConnectionIOHighlightColour, 0xFF1187D4) \
    X (C_danteConnectionLinkInProgressColour, 0x66FF0000) \
    X (C_danteConnectionLinkColour, 0xFF00FF00) \
    X (C_danteOverviewNameBackgroundColour, 0xFF404040) \
    X (C_danteNameBackgroundColour, 0xFF606060) \
    X (C_danteNameTextColour, 0xFFFFFFFF) \
    X (C_danteIOLabelBackgroundColour, 0xFF999999) \
    X (C_danteIOLabelTextColour, 0xFFFFFFFF)

// These rows have the same form as the main palette but make a separate list, so each pass over
// the colours has to expand both: declaring, defining, assigning and clearing. Leaving this list
// out of the assignment would still compile and leave its colours transparent. The bytes of a
// value read alpha, red, green, blue: 0xFF87A7FF is alpha 255 (opaque), red 135, green 167, blue
// 255, while 0x66FFC0CB in the main palette has alpha 102 of 255, or 40 percent. The last row has
// no trailing backslash; a row added below it needs one there first, or it falls outside the
// macro.
#define XGUICONSTANT_LATE_COLOURS(X) \
    X (C_3rdPartyStartByteColour, 0xFF87A7FF) \
    X (C_3rdPartyCheckSumColour, 0xFF3757FF) \
    X (C_3rdPartyDataColour, 0xFF37FFFF) \
    X (C_danteOverviewDeviceColour, 0xFF57578E) \
    X (C_danteOverviewLinkColour, 0xFF008000) \
    X (C_danteOverviewIOColour, 0xFF000000) \
    X (C_danteOverviewIOHighlightColour, 0xFF008000)

// Pin outlines, in the order they are made.
#define XGUICONSTANT_PATHS(X) \
    X (C_audioInputPath) \
    X (C_audioOutputPath) \
    X (C_audioInputOutputPath) \
    X (C_logicInputPath) \
    X (C_logicOutputPath) \
    X (C_logicInputOutputPath) \
    X (C_controlInputPath) \
    X (C_controlOutputPath) \
    X (C_controlInputOutputPath) \
    X (C_numericInputPath) \
    X (C_numericOutputPath) \
    X (C_numericInputOutputPath) \
    X (C_byteStreamInputPath) \
    X (C_byteStreamOutputPath) \
    X (C_byteStreamInputOutputPath) \
    X (C_danteDetailTransmitPath) \
    X (C_danteDetailReceivePath) \
    X (C_physicalInputPath) \
    X (C_physicalOutputPath)

// Icon images with their size members: member, resource name, width member, height member.
#define XGUICONSTANT_SIZED_IMAGES(X) \
    X (C_interfaceOnImageData, "NetworkPortOn_png", C_interfaceImageWidth, C_interfaceImageHeight) \
    X (C_interfaceIOImageData, "NetworkInterface_png", C_interfaceIOImageWidth, C_interfaceIOImageHeight) \
    X (C_rs232IOImageData, "RS232_png", C_rs232IOImageWidth, C_rs232IOImageHeight) \
    X (C_rs485IOImageData, "RS485_png", C_rs485IOImageWidth, C_rs485IOImageHeight) \
    X (C_potIOImageData, "Pot_png", C_potIOImageWidth, C_potIOImageHeight) \
    X (C_usbIOImageData, "Usb_png", C_usbIOImageWidth, C_usbIOImageHeight) \
    X (C_deviceBusyImageData, "PleaseWait_png", C_deviceBusyImageWidth, C_deviceBusyImageHeight) \
    X (C_readyIconImageData, "ReadyIcon_png", C_readyIconImageWidth, C_readyIconImageHeight) \
    X (C_deviceMuteImageData, "MuteIcon_png", C_deviceMuteImageWidth, C_deviceMuteImageHeight) \
    X (C_deviceClockOKImageData, "ClockOkIcon_png", C_deviceClockOKImageWidth, C_deviceClockOKImageHeight) \
    X (C_deviceClockErrorImageData, "ClockWarningIcon_png", C_deviceClockErrorImageWidth, C_deviceClockErrorImageHeight) \
    X (C_lockImageData, "LockIcon_png", C_lockImageWidth, C_lockImageHeight) \
    X (C_unlockImageData, "UnlockIcon_png", C_unlockImageWidth, C_unlockImageHeight) \
    X (C_warningIconImageData, "WarningIcon_png", C_warningIconImageWidth, C_warningIconImageHeight) \
    X (C_errorIconImageData, "ErrorIcon_png", C_errorIconImageWidth, C_errorIconImageHeight) \
    X (C_heatInfoIconImageData, "HeatInfoIcon_png", C_heatInfoIconImageWidth, C_heatInfoIconImageHeight) \
    X (C_heatWarningIconImageData, "HeatWarningIcon_png", C_heatWarningIconImageWidth, C_heatWarningIconImageHeight) \
    X (C_heatErrorIconImageData, "HeatErrorIcon_png", C_heatErrorIconImageWidth, C_heatErrorIconImageHeight) \
    X (C_danteIconImageData, "DanteIcon_png", C_danteIconImageWidth, C_danteIconImageHeight) \
    X (C_danteErrorIconImageData, "DanteErrorIcon_png", C_danteErrorIconImageWidth, C_danteErrorIconImageHeight)

// Images without size members of their own: member, resource name.
#define XGUICONSTANT_PLAIN_IMAGES(X) \
    X (C_interfaceOffImageData, "NetworkPortOff_png") \
    X (C_editorTileImageData, "Tile_png") \
    X (C_editorTileBlackImageData, "TransparentTileBlack_png")

/** The look of the whole program in one place: the colour palette, the pin outlines, the shared
    icons and the stop cursor. Static members only; they hold empty values (transparent colours,
    null images and pointers) until XinitializeConstant runs at start-up, and views only borrow
    them. */
class XGUIConstant
{
public:
    // No object of this class can be made, so there is no constructor or destructor to tie the
    // resources to a scope. Their lifetime depends entirely on the explicit calls of
    // XinitializeConstant and XreleaseConstant.
    XGUIConstant() = delete;

    /** Makes the paths, assigns the colours, loads the images and makes the cursor. Once, at the
        start of start-up stage 2, before any library, panel or view exists. */
    static void XinitializeConstant();

    /** Deletes the paths and the cursor, drops the images and clears the colours (shut-down). */
    static void XreleaseConstant();

    /** Where the images come from; the embedded resources unless a test replaces it. */
    static std::function<juce::MemoryBlock (const juce::String& resourceName)> C_resourceLoader;

    /** Decodes a named embedded image; a null image when there is no such resource. */
    static juce::Image XloadImageResource (const juce::String& resourceName);

   // Takes the value although a declaration has no use for it, because each helper macro passed to
   // a list must accept that list's full row. The semicolon belongs to the helper, as the rows
   // carry no separators. The members cannot be const, since their values are assigned at run
   // time; code that copies a colour before XinitializeConstant keeps the transparent one.
   #define XGUICONSTANT_DECLARE_COLOUR(name, value) static juce::Colour name;
    // The first row becomes "static juce::Colour C_varnelMainCanvasColour;". A name must therefore
    // be unique across all the lists, because they all expand into this one class, and a duplicate
    // row stops the build.
    XGUICONSTANT_COLOURS (XGUICONSTANT_DECLARE_COLOUR)
    XGUICONSTANT_LATE_COLOURS (XGUICONSTANT_DECLARE_COLOUR)
   #undef XGUICONSTANT_DECLARE_COLOUR

   #define XGUICONSTANT_DECLARE_PATH(name) static juce::Path* name;
    XGUICONSTANT_PATHS (XGUICONSTANT_DECLARE_PATH)
   #undef XGUICONSTANT_DECLARE_PATH
    static juce::Path* C_danteOverviewIOPath;

   // Turns one row into three members. The sizes are separate integers, not read from the image on
   // each use: they are 0 at first and take the width and height of the picture once it has
   // loaded. Code that divides by a size or lays out with it has to allow for 0, which is what
   // remains when the resource was never found. The resource name is unused here but is part of
   // the row.
   #define XGUICONSTANT_DECLARE_SIZED_IMAGE(name, resource, widthName, heightName) \
        static juce::Image name; static int widthName; static int heightName;
    // The size members are named in full in each row because they need not follow the image's
    // name: C_interfaceOnImageData goes with C_interfaceImageWidth and C_interfaceImageHeight. The
    // resource name is only a string, so a misspelt one still compiles and shows up at run time as
    // a null image. An image that needs no size members goes into XGUICONSTANT_PLAIN_IMAGES, whose
    // rows have two columns instead of four.
    XGUICONSTANT_SIZED_IMAGES (XGUICONSTANT_DECLARE_SIZED_IMAGE)
   #undef XGUICONSTANT_DECLARE_SIZED_IMAGE

   #define XGUICONSTANT_DECLARE_PLAIN_IMAGE(name, resource) static juce::Image name;
    XGUICONSTANT_PLAIN_IMAGES (XGUICONSTANT_DECLARE_PLAIN_IMAGE)
   #undef XGUICONSTANT_DECLARE_PLAIN_IMAGE

    static juce::Image C_customStopCursorImageData;
    // Owned by this class and null before XinitializeConstant, after XreleaseConstant and whenever
    // the cursor image could not be loaded. XgetStopCursor covers all these cases by returning a
    // cursor by value, so callers should prefer it to dereferencing the pointer. A returned copy
    // stays usable after the release, since juce::MouseCursor shares its underlying handle between
    // copies, whereas a kept pointer would dangle.
    static juce::MouseCursor* C_customStopCursorPtr;

    /** The stop cursor, or a standard one when its image is missing. */
    static juce::MouseCursor XgetStopCursor();
};
