#include "net/protocols/XUnitRoles.h"

#include "net/protocols/XPelorandService.h"
#include "net/protocols/XVarnelService.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XMessageBox.h"
#include "services/XSystemSetting.h"

namespace XUnitRolesDetail
{
    constexpr int portNoticeHeadRow = 116;
    constexpr int portNoticeTailRow = 117;
}

bool XUnitRoles::XapplySettings (juce::Array<int>& failedPorts)
{
    if (! XSystemSetting::C_classInitialized)
        XSystemSetting::XsingletonInitialization();

    const auto& settings = XSystemSetting::C_Singleton;
    const bool panel = XPelorandService::XswitchPCPanelRole (settings.pelorandPCPanelRole, failedPorts);
    const bool unit = XVarnelService::XswitchUnitRole (settings.varnelUnitRole, failedPorts);
    return panel && unit;
}

void XUnitRoles::XshowPortNotice (const juce::Array<int>& failedPorts)
{
    using namespace XUnitRolesDetail;

    if (failedPorts.isEmpty())
        return;

    auto text = XLiteral::XgetLiteral (portNoticeHeadRow);

    for (const auto port : failedPorts)
        text << "    " << port << "\n";

    XMessageBox::XshowWarningMessage (text + XLiteral::XgetLiteral (portNoticeTailRow));
}

void XUnitRoles::XshowSharedPortsNotice (const juce::Array<int>& sharedPorts)
{
    if (sharedPorts.isEmpty())
        return;

    juce::StringArray lines;

    for (const auto port : sharedPorts)
        lines.add ("    " + juce::String (port));

    XLogger::Xlog (XLOG_WARNING, "XUnitRoles::XshowSharedPortsNotice: Another program holds the units' ports " + lines.joinIntoString (",").removeCharacters (" "));
    XMessageBox::XshowWarningMessage (XLiteral::XformatLiteral (XMessageRow::unitPortsShared, { lines.joinIntoString ("\n") }));
}
