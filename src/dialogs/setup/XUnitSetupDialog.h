#pragma once

#include "dialogs/XBaseDialog.h"
#include "dialogs/setup/XDeviceSetupScreen.h"

#include <utility>
#include <vector>

class XScrollWindow;

/** What the tabbed set-up dialogs of a live unit share: the bound unit, the one screen bound to
    it (the current tab's), moving that binding with the tab, Done, and the layout. The dialog
    hears the unit's destruction, so it never binds a screen to a unit that is gone; closing the
    window, like Done, unbinds the screen. Message thread only. */
class XUnitSetupDialog : public XBaseDialog,
                         public juce::TabbedComponent,
                         public juce::Button::Listener,
                         private XPhysicalDeviceStatusListener
{
public:
    ~XUnitSetupDialog() override;

    /** The screen of a tab index; null for an index that names none. */
    virtual XDeviceSetupScreen* XgetScreenOfTab (int index) const = 0;

    /** With a unit bound: unbinds the previous tab's screen and binds the new one. */
    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;

    /** Done: unbinds the current screen, forgets the unit and ends the dialog with 0. */
    void buttonClicked (juce::Button* button) override;

    /** Removed from its window (closed by its button or by Escape): the Done steps, so no
        screen stays bound to the unit. */
    void parentHierarchyChanged() override;

    void paint (juce::Graphics& g) override;

    /** The layout every set-up dialog shares: Done centred at the bottom, each scroll window the
        dialog's size less the tab bar and the button row, each screen as wide as its scroll
        window (480 at the least) at the height the screen set itself. Null entries are skipped. */
    static void XlayoutSetupDialog (juce::TabbedComponent& dialog, juce::Button& doneButton,
                                    const std::vector<std::pair<juce::Component*, juce::Component*>>& scrollsAndScreens);

    /** The grey frame around a set-up dialog, drawn over its tabs. */
    static void XpaintSetupDialogFrame (juce::Graphics& g, const juce::Component& dialog);

    XPhysicalDevice* physicalDevice = nullptr; // not owned
    int previousTabIndex = -1;
    juce::TextButton doneButton;

protected:
    XUnitSetupDialog();

    /** Every screen of the dialog (for letting a destroyed unit go). */
    virtual juce::Array<XDeviceSetupScreen*> xallScreens() const = 0;

    /** Makes the unit the bound one (a unit bound before is let go); binds no screen. */
    void xsetBoundDevice (XPhysicalDevice* unit);

    /** Binds the current tab's screen to the bound unit and remembers the tab. */
    void xactivateCurrentTab();

    /** Unbinds the current tab's screen and forgets the unit. */
    void xreleaseDevice();

    /** Binds the screen of a tab to the bound unit / unbinds it. A dialog whose tabs bind to
        something else than the unit binds those its own way. */
    virtual void xactivateTab (int index);
    virtual void xdeactivateTab (int index);

    /** The unit was let go (Done, closing, its destruction): what the dialog held for it goes too. */
    virtual void xunitReleased() {}

private:
    /** The unit going away: the dialog forgets it (its screen unbinds itself). */
    void XdeviceDestroyedHandler (XComponent* unit) override;

    void xleaveDevice();
};
