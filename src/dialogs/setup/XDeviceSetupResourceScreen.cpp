/*
 * Shows eight figures from a Varnel DSP unit's record in a fixed grid of labels. Activation shows
 * the figures already held and asks an online unit for new ones; the later status-flag event
 * copies the record into the labels again. One index links a figure, its label and its entry in
 * the places table, so the three orders must stay the same. The valid flag, set on activation,
 * chooses between the grid and the single red line.
 */
#include "dialogs/setup/XDeviceSetupResourceScreen.h"

#include "gui/schematic/XGUIConstant.h"
#include "ids/XVarnelDeviceID.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "services/XLabelText.h"

namespace ResourceTab
{
    // Label rows.
    constexpr int information = 802, errorStatistic = 803, resourceUsage = 102, temperature = 797, errorCount = 801,
                  dataMemory = 798, programMemory = 799, externalMemory = 800, nothingToShow = 807;

    // Positions within the record's figures; the one at 6 gets a "C" after its number.
    constexpr int temperatureIndex = 6, errorIndex = 7;

    /** The label of a record field: x 245 for core 1 and the first column, the core-2 column
        otherwise; the y of its row. */
    struct Place
    {
        bool coreTwo;
        int y;
    };

    // Entry i places figure i. Entry 3, for example, is core 2 at y 210, which puts it on the
    // program memory row drawn by paint.
    constexpr Place places[8] = { { false, 185 }, { true, 185 }, { false, 210 }, { true, 210 },
                                  { false, 235 }, { true, 235 }, { false, 30 }, { false, 95 } };

    // Halves the space right of x 245: at width 576 this is 331 / 2 = 165, plus 245, so x 410.
    // Labels and the "Core 2" heading both use it and so stay aligned.
    int coreTwoColumn (int width) { return (width - 245) / 2 + 245; }
}

XDeviceSetupResourceScreen::XDeviceSetupResourceScreen()
{
    for (auto& label : valueLabels)
    {
        label.setText ("0", juce::dontSendNotification);
        label.setColour (juce::Label::backgroundColourId, XGUIConstant::C_fieldDisabledColour);
        label.setSize (100, 18);
        addAndMakeVisible (label);
    }

    // Setting the size calls resized, which places the labels because valid starts out true.
    setSize (576, 310);
}

XDeviceSetupResourceScreen::~XDeviceSetupResourceScreen() = default;

void XDeviceSetupResourceScreen::XactivateScreen (XPhysicalDevice* unit)
{
    // The base binds the unit first; xboundProxy and the online check below depend on it.
    XDeviceSetupScreen::XactivateScreen (unit);
    valid = dynamic_cast<XVarnelDSPPhysicalDevice*> (unit) != nullptr;

    if (valid)
    {
        if (auto* dsp = dynamic_cast<XVarnelDSPDeviceProxy*> (xboundProxy()); dsp != nullptr && xisBoundDeviceOnline())
            dsp->XprocessRemoteCommand (0, C_proxyCommandReadResources, {});

        for (auto& label : valueLabels)
            label.setVisible (true);

        xupdateResourceUsage();
    }
    else
    {
        for (auto& label : valueLabels)
            label.setVisible (false);
    }

    setBounds (0, 0, getWidth(), 310);
    // setBounds calls resized only when the size changes. The explicit call places the labels when
    // the tab turns valid at an unchanged size.
    resized();
    repaint();
}

void XDeviceSetupResourceScreen::XdeviceStatusFlagChangedHandler (XComponent*)
{
    if (valid)
        xupdateResourceUsage();

    repaint();
}

void XDeviceSetupResourceScreen::xupdateResourceUsage()
{
    // Checked again here because leaving the tab clears physicalDevice but not valid.
    if (dynamic_cast<XVarnelDSPPhysicalDevice*> (physicalDevice) == nullptr)
        return;

    // Starts at zero, so labels read 0 when there is no record to copy from. The loop below reads
    // one figure per label, so C_resourceCount must not be less than 8.
    std::array<juce::int32, XVarnelDeviceID::C_resourceCount> figures {};
    XPhysicalDevice::XreadIdentity<XVarnelDeviceID> (dynamic_cast<XVarnelDSPDeviceProxy*> (xboundProxy()), false,
                                                     [&figures] (const XVarnelDeviceID& r)
    {
        std::copy (std::begin (r.resourceUsage), std::end (r.resourceUsage), figures.begin());
        return true;
    });

    for (size_t i = 0; i < valueLabels.size(); ++i)
        valueLabels[i].setText (juce::String (figures[i]) + (i == (size_t) ResourceTab::temperatureIndex ? "C" : ""), juce::dontSendNotification);
}

void XDeviceSetupResourceScreen::resized()
{
    // The labels are hidden for other units, so their positions can wait until a DSP unit is
    // bound.
    if (! valid)
        return;

    const int c2 = ResourceTab::coreTwoColumn (getWidth());

    for (size_t i = 0; i < valueLabels.size(); ++i)
        valueLabels[i].setBounds (ResourceTab::places[i].coreTwo ? c2 : 245, ResourceTab::places[i].y, 100, 18);
}

void XDeviceSetupResourceScreen::paint (juce::Graphics& g)
{
    const int w = getWidth();
    XfillBackground (g, getLocalBounds());

    if (! valid)
    {
        XdrawNothingToShow (g, XLabelText::XgetLabel (ResourceTab::nothingToShow));
        return;
    }

    XdrawGroupBox (g, w, 10, 55, XLabelText::XgetLabel (ResourceTab::information), 0);
    XdrawGroupBox (g, w, 75, 55, XLabelText::XgetLabel (ResourceTab::errorStatistic), 0);
    XdrawGroupBox (g, w, 140, 130, XLabelText::XgetLabel (ResourceTab::resourceUsage), 0);

    XdrawCaption (g, XLabelText::XgetLabel (ResourceTab::temperature), 75, 30);
    XdrawCaption (g, XLabelText::XgetLabel (ResourceTab::errorCount), 75, 95);
    XdrawCaption (g, "Core 1", 245, 160);
    XdrawCaption (g, "Core 2", ResourceTab::coreTwoColumn (w), 160);
    XdrawCaption (g, XLabelText::XgetLabel (ResourceTab::dataMemory), 75, 185);
    XdrawCaption (g, XLabelText::XgetLabel (ResourceTab::programMemory), 75, 210);
    XdrawCaption (g, XLabelText::XgetLabel (ResourceTab::externalMemory), 75, 235);
}
