/*
 * Paints the ports of the project schematic and keeps each cable's colour and label in step with
 * its model. The port classes hold no painting code: each hands the shared base a Look, and paint
 * turns it into an icon box, a pin path or the plain box. For a cable, XobtainDataFromModel
 * derives the text and colour, and XupdatePathPosition then lays out the path and places the label
 * from it. Data therefore has to be read before the path is updated.
 */
#include "gui/schematic/XGUISystemIO.h"

#include "gui/editors/XBaseEditor.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "model/project/XSystemLink.h"
#include "services/XLogger.h"

using C = XGUIConstant;

// The empty Look keeps the plain shape and null pointers, so paint goes straight to xpaintPlain.
XGUISystemIO::XGUISystemIO (XComponent* m) : XGUISystemIO (m, {}) {}

XGUISystemIO::XGUISystemIO (XComponent* m, Look kindLook)
    : XGUIIO (m), look (kindLook)
{
}

XGUISystemAudioIO::XGUISystemAudioIO (XComponent* m)          : XGUISystemIO (m, { Look::audio, &C::C_systemIOColour, &C::C_systemIOConnectedColour }) {}
XGUISystemLogicIO::XGUISystemLogicIO (XComponent* m)          : XGUISystemIO (m, { Look::logic, &C::C_systemIOColour, &C::C_systemIOConnectedColour }) {}
XGUISystemControlIO::XGUISystemControlIO (XComponent* m)      : XGUISystemIO (m, { Look::control, &C::C_systemIOColour, &C::C_systemIOConnectedColour }) {}
XGUISystemNetworkAudioIO::XGUISystemNetworkAudioIO (XComponent* m)     : XGUISystemIO (m, { Look::audio, &C::C_networkIOColour, &C::C_networkIOConnectedColour }) {}
XGUISystemNetworkLogicIO::XGUISystemNetworkLogicIO (XComponent* m)     : XGUISystemIO (m, { Look::logic, &C::C_networkIOColour, &C::C_networkIOConnectedColour }) {}
XGUISystemNetworkControlIO::XGUISystemNetworkControlIO (XComponent* m) : XGUISystemIO (m, { Look::control, &C::C_networkIOColour, &C::C_networkIOConnectedColour }) {}
// An icon kind must supply width and height along with the image, because paint dereferences both
// as soon as the image is valid.
XGUISystemRS232IO::XGUISystemRS232IO (XComponent* m)
    : XGUISystemIO (m, { Look::icon, &C::C_ethernetIOColour, &C::C_ethernetIOConnectedColour, &C::C_rs232IOImageData, &C::C_rs232IOImageWidth, &C::C_rs232IOImageHeight }) {}
XGUISystemRS485IO::XGUISystemRS485IO (XComponent* m)
    : XGUISystemIO (m, { Look::icon, &C::C_ethernetIOColour, &C::C_ethernetIOConnectedColour, &C::C_rs485IOImageData, &C::C_rs485IOImageWidth, &C::C_rs485IOImageHeight }) {}
XGUISystemPotIO::XGUISystemPotIO (XComponent* m)
    : XGUISystemIO (m, { Look::icon, &C::C_ethernetIOColour, &C::C_ethernetIOConnectedColour, &C::C_potIOImageData, &C::C_potIOImageWidth, &C::C_potIOImageHeight }) {}
XGUISystemEthernetIO::XGUISystemEthernetIO (XComponent* m)
    : XGUISystemIO (m, { Look::icon, &C::C_ethernetIOColour, &C::C_ethernetIOConnectedColour, &C::C_interfaceIOImageData, &C::C_interfaceIOImageWidth, &C::C_interfaceIOImageHeight }) {}
XGUISystemUSBIO::XGUISystemUSBIO (XComponent* m)
    : XGUISystemIO (m, { Look::icon, &C::C_ethernetIOColour, &C::C_ethernetIOConnectedColour, &C::C_usbIOImageData, &C::C_usbIOImageWidth, &C::C_usbIOImageHeight }) {}

void XGUISystemIO::xpaintPlain (juce::Graphics& g)
{
    g.setColour (selectState ? juce::Colours::red : juce::Colours::white);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 2.0f);
}

void XGUISystemIO::paint (juce::Graphics& g)
{
    // This test has to come first: both branches below dereference the two colours.
    if (look.shape == Look::plain || look.plainColour == nullptr || look.connectedColour == nullptr)
    {
        xpaintPlain (g);
        return;
    }

    if (look.shape == Look::icon)
    {
        // Without a model point the coloured box is left out, but the icon is still drawn.
        if (XgetModelPoint() != nullptr)
        {
            g.setColour (xpinColour (*look.plainColour, *look.connectedColour));
            g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 2.0f);
        }

        if (look.iconImage != nullptr && look.iconImage->isValid())
            g.drawImage (*look.iconImage, 2, 0, *look.iconWidth, *look.iconHeight, 0, 0, look.iconImage->getWidth(), look.iconImage->getHeight());

        return;
    }

    const juce::Path* shapes[3] {};

    switch (look.shape)
    {
        case Look::audio:   shapes[0] = C::C_audioInputPath;   shapes[1] = C::C_audioOutputPath;   shapes[2] = C::C_audioInputOutputPath; break;
        case Look::logic:   shapes[0] = C::C_logicInputPath;   shapes[1] = C::C_logicOutputPath;   shapes[2] = C::C_logicInputOutputPath; break;
        case Look::control: shapes[0] = C::C_controlInputPath; shapes[1] = C::C_controlOutputPath; shapes[2] = C::C_controlInputOutputPath; break;
        default: break;
    }

    // The order input, output, both must match the table above. A false result falls back to the
    // plain box, so the port still shows.
    if (! xfillPinShape (g, shapes[0], shapes[1], shapes[2], *look.plainColour, *look.connectedColour))
        xpaintPlain (g);
}

//==============================================================================
XGUISystemLink::XGUISystemLink (XComponent* m) : XGUISystemLink (m, C::C_systemLinkColour) {}

// Both colours start equal; cableColour later follows the model, while defaultColour keeps the
// kind's own colour as the fallback.
XGUISystemLink::XGUISystemLink (XComponent* m, juce::Colour kindDefault)
    : XGUILink (m), cableColour (kindDefault), defaultColour (kindDefault)
{
    setStrokeFill (juce::FillType (cableColour));
}

XGUISystemLink::~XGUISystemLink()
{
    // The label is a child of the editor's canvas but owned here; deleting a JUCE component also
    // detaches it from its parent.
    label.reset();
}

XGUISystemNetworkLink::XGUISystemNetworkLink (XComponent* m)
    : XGUISystemLink (m, C::C_networkLinkColour)
{
}

void XGUISystemLink::xapplyCableStyle()
{
    xshowSelectionStyle (cableColour);
}

void XGUISystemLink::XobtainDataFromModel()
{
    XGUILink::XobtainDataFromModel();

    auto* cable = dynamic_cast<XSystemLink*> (model);

    if (cable == nullptr)
        return;

    const auto& type = cable->cableType;
    const auto& id = cable->cableID;

    // Type "CAT5" with ID "7" gives "CAT5 ID:7", the ID alone gives "ID:7", and neither gives an
    // empty text, which makes xupdateCableLabel drop the label.
    if (type.isNotEmpty())
        labelText = id.isNotEmpty() ? type + " ID:" + id : type;
    else
        labelText = id.isNotEmpty() ? "ID:" + id : juce::String();

    cableColour = cable->cableColour.isNotEmpty() ? juce::Colours::findColourForName (cable->cableColour, juce::Colours::transparentBlack)
                                                  : defaultColour;
    xapplyCableStyle();
}

void XGUISystemLink::XinstantiateGUIChildObject()
{
    XobtainDataFromModel();

    // Only route kind 0 is routed automatically; this precedes the path update because the label's
    // side depends on the first corner.
    if (routeKind == 0)
        xautoRouteLink();

    XupdatePathPosition();
}

void XGUISystemLink::XupdatePathPosition()
{
    XGUILink::XupdatePathPosition();
    xupdateCableLabel();
}

void XGUISystemLink::xupdateCableLabel()
{
    auto* editor = XgetGUIEditor();

    if (editor == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XGUISystemLink->xupdateCableLabel : Null container to show label");
        return;
    }

    // An empty text deletes the label, and a later non-empty one builds it anew.
    if (labelText.isEmpty())
    {
        label.reset();
        return;
    }

    if (label == nullptr)
    {
        label = std::make_unique<juce::Label>();
        label->setColour (juce::Label::backgroundColourId, juce::Colours::yellow);
        label->setJustificationType (juce::Justification::left);
        label->setBorderSize (juce::BorderSize<int> (0, 4, 0, 0));
        label->setFont (juce::Font (XLookAndFeel::C_fontSizeSmall));
        label->setInterceptsMouseClicks (false, false);
    }

    // The width is recomputed only when the text changes. A new label starts with empty text, so
    // it always gets one: "ID:7" is 4 bytes, giving 5 * 4 + 8 = 28. Bytes are counted, so an
    // accented letter widens the label more than a plain one.
    int w = label->getWidth();

    if (label->getText() != labelText)
    {
        label->setText (labelText, juce::dontSendNotification);
        w = 5 * (int) labelText.getNumBytesAsUTF8() + 8;
    }

    if (label->getParentComponent() != editor)
    {
        label->setVisible (true);
        editor->addAndMakeVisible (label.get());
        label->toFront (false);
    }

    // The label goes on the side away from the first corner. With startX 100 and w 28, a corner at
    // 140 puts it at 103, while one at 60, or exactly at 100, puts it at 69. Testing cornerCount
    // first avoids reading a corner that isn't there, and jmax stops the label from leaving the
    // canvas on the left.
    int x = (cornerCount == 0 || cornerX[0] > startX) ? startX + 3 : startX - w - 3;
    label->setBounds (juce::jmax (0, x), startY, w, 9);
}

void XGUISystemLink::xselectStateChanged()
{
    // Selection affects only the stroke, so the label needs no update here.
    xapplyCableStyle();
}

void XGUISystemLink::XshowLinkLoop (bool on)
{
    xshowLoopStyle (on, cableColour);
}
