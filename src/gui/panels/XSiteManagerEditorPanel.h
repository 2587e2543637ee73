#pragma once

#include "gui/panels/XMultiPageEditorPanel.h"
#include "gui/toolkit/XTitleBars.h"

#include <memory>

class XProjectScheduleContainer;
class XProjectThirdPartyControlContainer;
class XSchedulerEditor;
class XSM3rdPartyControlEditor;

/** The editor of the site-manager device: a row of three tabs over the panel's content, for
    the device's web-server pages (a multi-page document with its page list), its system
    scheduler and its 3rd-party control list. The palette beside it follows the tab. The panel
    owns the two list editors. Message thread only. */
class XSiteManagerEditorPanel : public XMultiPageEditorPanel,
                                public XTabSelectionTitleBarListener
{
public:
    explicit XSiteManagerEditorPanel (XBaseTitleBarPanel* parent = nullptr, QueltoTitleBarTypes type = 0);
    ~XSiteManagerEditorPanel() override;

    /** Installs the editors the device made: its page editors, the scheduler editor and the
        3rd-party control editor (owned from now on), and shows the first web page. */
    void XsetSiteManagerEditors (XBaseObject* owner, juce::Array<XBaseObject*>& editors, XBaseContainer* device);

    void XtitleBarSelectionChanged (int tab, const juce::String& name) override;
    void resized() override;

    /** The height of the tab row above the content. */
    static constexpr int C_tabRowHeight = 25;

    int selectedTab = 0;
    juce::Label tabBackground;
    std::unique_ptr<XTabSelectionTitleBar> tabBar;
    std::unique_ptr<XSchedulerEditor> schedulerEditor;
    std::unique_ptr<XSM3rdPartyControlEditor> thirdPartyEditor;
    XProjectScheduleContainer* scheduleContainer = nullptr;
    XProjectThirdPartyControlContainer* thirdPartyContainer = nullptr;

private:
    /** A list editor shown in the panel takes the panel's height and its rows' (width given). */
    template <typename Editor, typename List>
    void xfitList (Editor& listEditor, List* list, int width);
};
