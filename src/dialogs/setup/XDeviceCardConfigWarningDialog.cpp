/*
 * Sets the card in each slot of a unit beside the card the design expects and marks the pairs that
 * do not fit. XactivateScreen does the comparing: it reads both sides, sizes the sections, records
 * the outcome in matched and hands the rows to xfillRow, while resized and paint place and draw
 * from that stored state. The helper fits decides for card slots and the Dante card alike. The
 * dialog is a single object made on first request, with the screen in a scroll window above a
 * warning text and an Ok button.
 */
#include "dialogs/setup/XDeviceCardConfigWarningDialog.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "ids/XVarnelDeviceID.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "net/proxies/XVarnelDeviceProxy.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "services/XLiteral.h"

XDeviceCardConfigWarningDialog* XDeviceCardConfigWarningDialog::C_Singleton = nullptr;
XDeviceCardConfigWarningScreen* XDeviceCardConfigWarningDialog::C_warningScreen = nullptr;
XScrollWindow* XDeviceCardConfigWarningDialog::C_warningScroll = nullptr;

namespace CardWarning
{
    constexpr XLabelTextID emptySlot = 676, noOptions = 677, physicalDevice = 698, designDevice = 699, cardSection = 337,
                           cardSlot = 338, danteSection = 657;
    constexpr int mismatchMessage = 263;
    constexpr juce::int32 noCard = 9999999;

    /** The unit's definition when its proxy is a Varnel one that has it; else null. */
    XVarnelDeviceDefinition* definitionOf (XVarnelPhysicalDevice* unit)
    {
        auto* proxy = unit != nullptr ? dynamic_cast<XVarnelDeviceProxy*> (unit->XgetDeviceProxy()) : nullptr;
        return proxy != nullptr ? proxy->XgetDeviceDefinitionCache() : nullptr;
    }

    const RUZBoardDefinition* boardOf (juce::int32 id)
    {
        // Negative IDs must stop here, because the cast to unsigned below would turn -1 into
        // 4294967295 and look that up.
        if (id <= 0 || id == noCard)
            return nullptr;

        // The cast also gives null when the library holds another kind of definition under this
        // ID, so callers have to test the result.
        return dynamic_cast<const RUZBoardDefinition*> (XDefinitionLibraryManager::C_Singleton.ioBoardLibrary.XgetDefinition ((juce::uint32) id));
    }

    /** The design's card ID of a card object; 0 for none or an unknown card. */
    juce::int32 designCardOf (const XDeviceIOCard* card)
    {
        if (card == nullptr || card->cardDefinition == nullptr)
            return 0;

        const auto id = (juce::int32) card->cardDefinition->ID;
        // Folding noCard into 0 lets an empty design slot equal a unit slot reported as 0.
        return id == noCard ? 0 : id;
    }

    /** Equal IDs fit, and so does a design card the unit's card lists as an affiliate. */
    bool fits (juce::int32 unitCard, juce::int32 designCard)
    {
        // Comes before the library lookup, so two empty slots (0 and 0) fit, and so do equal IDs
        // the library does not know.
        if (unitCard == designCard)
            return true;

        auto* board = boardOf (unitCard);
        // The test runs one way: the unit card's list is searched for the design card. An empty
        // unit slot has no board, so 0 against design card 12 does not fit.
        return board != nullptr && board->AFFELIATES.contains (designCard);
    }
}

//==============================================================================
XDeviceCardConfigWarningScreen::XDeviceCardConfigWarningScreen()
{
    // The bound is inclusive because index 24, one past the last card slot, is the Dante row.
    for (auto* editors : { designEditors, unitEditors })
        for (int i = 0; i <= C_maxSlots; ++i)
        {
            editors[i].setFont (XLookAndFeel::C_fontSizeLarge);
            editors[i].setReadOnly (true);
            editors[i].setEnabled (false);
        }

    setSize (600, 45);
}

void XDeviceCardConfigWarningScreen::XactivateScreen (XVarnelDevice* device, XVarnelPhysicalDevice* unit)
{
    designDevice = device;
    physicalDevice = unit;
    // Cleared first, since the screen is reused and a unit without options would otherwise keep
    // the sections of the one before.
    slotCount = 0;
    cardSectionShown = danteSectionShown = false;
    int y = 45;

    auto* definition = device != nullptr ? CardWarning::definitionOf (unit) : nullptr;

    if (definition != nullptr)
    {
        y = 10;

        if (definition->IOCARD_CONFIGURABLE)
        {
            // The clamp keeps the row indexes inside the arrays: a definition with 30 slots shows
            // 24, a negative count none.
            slotCount = juce::jlimit (0, C_maxSlots, (int) definition->IOCARD_MAX);

            if (slotCount > 0)
            {
                cardSectionShown = true;
                cardTop = 10;
                // Four slots give a box 175 high and y = 195, which is the top margin of 10, the
                // box and a gap of 10. A Dante section then starts at 195 and brings the total to
                // 305.
                cardHeight = 25 * slotCount + 75;
                y = 25 * slotCount + 95;
            }
        }

        if (definition->DANTE_OPTION_AVAILABLE)
        {
            danteSectionShown = true;
            danteTop = y;
            danteHeight = 100;
            y += 110;
        }
    }

    // The unit's cards as its record reports them: slot 0 the Dante card, then slots 1 to 24.
    juce::int32 reported[XVarnelDeviceID::C_slotCount] = {};
    XPhysicalDevice::XreadIdentity<XVarnelDeviceID> (unit != nullptr ? unit->XgetDeviceProxy() : nullptr, 0, [&] (const XVarnelDeviceID& r)
    {
        // When this callback does not run, reported keeps its zeros and the unit's slots count as
        // empty.
        std::copy (std::begin (r.cardObjectID), std::end (r.cardObjectID), reported);
        return 0;
    });

    // Goes through all 24 rows, not just slotCount, so that rows left over from a unit with more
    // slots are hidden.
    for (int n = 0; n < C_maxSlots; ++n)
    {
        const auto d = device != nullptr ? CardWarning::designCardOf (device->slotCards[n].get()) : 0;
        // Has to be set before xfillRow, which picks the background from it. The unit side is read
        // at n + 1 because element 0 is the Dante card; rows past slotCount count as matched.
        matched[n] = n >= slotCount || CardWarning::fits (reported[n + 1], d);
        xfillRow (n, reported[n + 1], d, n < slotCount);
    }

    const auto danteDesign = device != nullptr ? CardWarning::designCardOf (device->danteCard.get()) : 0;
    matched[C_danteIndex] = CardWarning::fits (reported[0], danteDesign);
    xfillRow (C_danteIndex, reported[0], danteDesign, danteSectionShown);

    // A definition that is configurable but has no slots and no Dante option leaves y at 10, so
    // the default height is restored.
    if (! cardSectionShown && ! danteSectionShown)
        y = 45;

    setSize (getWidth(), y);
    // JUCE calls resized from setSize only when the size changes, yet the section tops can move at
    // an equal height.
    resized();
    repaint();
}

void XDeviceCardConfigWarningScreen::xfillRow (int row, juce::int32 unitCard, juce::int32 designCard, bool shown)
{
    auto& unitEditor = unitEditors[row];
    auto& designEditor = designEditors[row];

    for (auto* editor : { &unitEditor, &designEditor })
    {
        // Both editors start as an empty slot; the text is replaced further down only if the
        // library knows the card.
        editor->setText (XLabelText::XgetLabel (CardWarning::emptySlot), false);
        editor->setEnabled (false);
        editor->setColour (juce::TextEditor::backgroundColourId, XGUIConstant::C_fieldDisabledColour);
    }

    if (! shown)
    {
        removeChildComponent (&unitEditor);
        removeChildComponent (&designEditor);
        unitEditor.setVisible (false);
        designEditor.setVisible (false);
        return;
    }

    if (auto* board = CardWarning::boardOf (unitCard))
        unitEditor.setText (board->description, false);

    if (auto* board = CardWarning::boardOf (designCard))
        designEditor.setText (board->description, false);

    // Both editors of a pair turn pink, so the mismatch shows on the unit's side and on the
    // design's.
    const auto background = matched[row] ? XGUIConstant::C_fieldDisabledColour : juce::Colours::pink;

    for (auto* editor : { &unitEditor, &designEditor })
    {
        editor->setColour (juce::TextEditor::backgroundColourId, background);
        addAndMakeVisible (editor);
    }
}

bool XDeviceCardConfigWarningScreen::xhasOptions() const
{
    // Asks the unit afresh at each paint, so the unit must outlive the time this screen can be
    // drawn.
    auto* definition = CardWarning::definitionOf (physicalDevice);
    return definition != nullptr && (definition->IOCARD_CONFIGURABLE || definition->DANTE_OPTION_AVAILABLE);
}

void XDeviceCardConfigWarningScreen::resized()
{
    // At a width of 600, c is 167: the unit column runs from 195 to 362 and the design column from
    // 372 to 539.
    const int c = (getWidth() - 265) / 2;

    for (int n = 0; n < C_maxSlots; ++n)
    {
        unitEditors[n].setBounds (195, cardTop + 50 + 25 * n, c, 20);
        designEditors[n].setBounds (c + 205, cardTop + 50 + 25 * n, c, 20);
    }

    unitEditors[C_danteIndex].setBounds (195, danteTop + 50, c, 20);
    designEditors[C_danteIndex].setBounds (c + 205, danteTop + 50, c, 20);
}

void XDeviceCardConfigWarningScreen::paint (juce::Graphics& g)
{
    g.fillAll (XGUIConstant::C_dialogScreenBackgroundColour);

    if (! xhasOptions())
    {
        g.setColour (juce::Colours::red);
        g.setFont (XLookAndFeel::C_fontSizeLarge);
        g.drawText (XLabelText::XgetLabel (CardWarning::noOptions), 55, 22, 400, 15, juce::Justification::centredLeft, true);
        return;
    }

    // Same formula for c as in resized; the column headings stand over the editors only while the
    // two agree.
    const int w = getWidth(), c = (w - 265) / 2;
    const auto section = [&] (int top, int height, XLabelTextID title)
    {
        XBaseDialog::XpaintGroupBox (g, w, top, height, XLabelText::XgetLabel (title));
        g.setFont (XLookAndFeel::C_fontSizeLarge);
        g.setColour (XGUIConstant::C_dialogScreenTextColour);
        g.drawText (XLabelText::XgetLabel (CardWarning::physicalDevice), 195, top + 25, c, 20, juce::Justification::centredLeft, true);
        g.drawText (XLabelText::XgetLabel (CardWarning::designDevice), c + 205, top + 25, c, 20, juce::Justification::centredLeft, true);
    };
    const auto caption = [&] (const juce::String& text, int y, bool fits)
    {
        g.setColour (fits ? XGUIConstant::C_dialogScreenTextColour : juce::Colours::red);
        g.drawText (text, 75, y, 120, 20, juce::Justification::centredLeft, true);
    };

    if (cardSectionShown)
    {
        section (cardTop, cardHeight, CardWarning::cardSection);

        // Slots are numbered from 1 on screen, and the row offset repeats the one resized gives
        // the editors.
        for (int n = 0; n < slotCount; ++n)
            caption (XLabelText::XgetLabel (CardWarning::cardSlot) + juce::String (n + 1), cardTop + 50 + 25 * n, matched[n]);
    }

    if (danteSectionShown)
    {
        section (danteTop, danteHeight, CardWarning::danteSection);
        caption (XLabelText::XgetLabel (CardWarning::danteSection), danteTop + 50, matched[C_danteIndex]);
    }
}

//==============================================================================
XDeviceCardConfigWarningDialog* XDeviceCardConfigWarningDialog::XgetInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (C_Singleton == nullptr)
        C_Singleton = new XDeviceCardConfigWarningDialog();

    return C_Singleton;
}

XDeviceCardConfigWarningDialog::XDeviceCardConfigWarningDialog()
{
    C_warningScreen = new XDeviceCardConfigWarningScreen();
    C_warningScroll = XattachScreen (*this, *C_warningScreen);
    C_warningScroll->setScrollBarsShown (true, false, true, true);

    okButton.setButtonText (XDialogText::label (XDialogText::ok));
    okButton.addListener (this);
    addAndMakeVisible (okButton);

    warningLabel.setText (XLiteral::XgetLiteral (CardWarning::mismatchMessage), juce::dontSendNotification);
    warningLabel.setJustificationType (juce::Justification::centred);
    warningLabel.setColour (juce::Label::textColourId, juce::Colours::red);
    warningLabel.setFont (XLookAndFeel::C_fontSizeLarge);
    addAndMakeVisible (warningLabel);

    // Kept last because it triggers resized, which places the scroll window, the label and the
    // button made above.
    setSize (600, 460);
}

XDeviceCardConfigWarningDialog::~XDeviceCardConfigWarningDialog()
{
    XdeleteScreen (C_warningScroll, C_warningScreen);

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XDeviceCardConfigWarningDialog::paint (juce::Graphics& g)
{
    g.fillAll (XGUIConstant::C_dialogScreenBackgroundColour);
}

void XDeviceCardConfigWarningDialog::resized()
{
    const int w = getWidth(), h = getHeight();

    // The lower 100 pixels stay free for the label and the button: at a height of 460 the scroll
    // window gets 360.
    if (C_warningScroll != nullptr)
        C_warningScroll->setBounds (0, 0, w, h - 100);

    // Only the width follows the dialog. The height belongs to XactivateScreen and may exceed the
    // view: 24 slots plus Dante need 805.
    if (C_warningScreen != nullptr)
        C_warningScreen->setSize (w, C_warningScreen->getHeight());

    warningLabel.setBounds (20, h - 100, w - 40, 60);
    okButton.setBounds ((w - 70) / 2, h - 40, 70, 30);
}

void XDeviceCardConfigWarningDialog::buttonClicked (juce::Button*)
{
    XexitDialog (0);
}
