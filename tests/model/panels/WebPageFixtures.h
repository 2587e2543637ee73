#pragma once

// What the web page tests share: web pages compiled from panels into a web folder, laid out as a
// unit's web root with the embedded run-time files, and served by a loopback stand-in of the
// unit (tests/model/panels/support/web_unit_server.py) to a headless browser.

#include "PanelFixtures.h"

#include "model/devices/XBrimcastelDSPDevice.h"
#include "model/devices/XPelorandSMDevice.h"
#include "model/panels/XControlPanelWebContainer.h"
#include "resources/XResourceLibrary.h"
#include "support/TestBrowser.h"
#include "support/TestFolders.h"

namespace WebPageFixtures
{
    using namespace PanelFixtures;

    /** The unit ID every bound parameter of the web tests names. */
    constexpr juce::uint64 unitID = 0x1C2A000042ull;

    /** A text that tries every way out of a script string and into the page. */
    inline juce::String hostileText()
    {
        return juce::String ("q\"b\\s</script><img src=x onerror=window.__x=1>") + juce::String::charToString (0x2028) + "l\nf";
    }

    class WebPageTest : public PanelTest
    {
    protected:
        void TearDown() override
        {
            browser.reset();
            server.stop();
            pages.clear();
            PanelTest::TearDown();
        }

        /** A web page of the panel type, kept by the test. */
        XControlPanelWebContainer* addWebPage (const juce::String& pageName, int type)
        {
            auto created = XObjectFactory::XcreateOwned<XControlPanelWebContainer> (130015, project.get());
            created->XsetName (pageName);
            created->XsetWebPanelType (type);
            return pages.add (created.release());
        }

        /** An element of the object ID on a page, at a place and size. */
        template <typename T>
        T* place (XControlPanelWebContainer* onPage, QueltoObjectID id, int x, int y, int w, int h)
        {
            auto* element = addControl<T> (id, onPage);
            element->x = x;
            element->y = y;
            element->width = w;
            element->height = h;
            return element;
        }

        /** Binds a control to a parameter of the test module on the test unit. */
        void bindOnUnit (XControlBaseComponent& control, int parameterID)
        {
            control.bindingType = QUELTO_CONTROL_DSP;
            auto id = parameter (testModuleName, 1, parameterID);
            id->XsetDevicePhysicalID (unitID);
            ASSERT_TRUE (control.XaddDSPParameter (id.release()));
        }

        /** Compiles the pages into the web folder (with index.html, password.conf and
            webserver.conf) and lays them out as the unit's web root with the run-time files of the
            unit's kind; the configuration goes beside the web root, as on the unit. */
        bool compileAndDeploy (int type, QueltoResultStatus& status, juce::String& message)
        {
            juce::Array<XBaseObject*> panels;

            for (auto* page : pages)
                panels.add (page);

            maps.dspDeviceIDs.set (5, (long long) unitID);

            if (! XPelorandSMDevice::XgenericCompileWebPanels (project.get(), maps.deviceIDs, maps.dspDeviceIDs, maps.genericParameters,
                                                                maps.dspTypes, panels, status, message, webFolder(), type))
                return false;

            const auto root = webRoot();
            root.createDirectory();

            for (auto& file : webFolder().findChildFiles (juce::File::findFiles, true))
            {
                const auto relative = file.getRelativePathFrom (webFolder());
                const auto target = file.getFileExtension() == ".conf" ? root.getSiblingFile ("conf").getChildFile (relative)
                                                                       : root.getChildFile (relative);
                target.getParentDirectory().createDirectory();
                file.copyFileTo (target);
            }

            const auto copyResources = [&] (const auto& names, const char* folder)
            {
                for (auto& resource : names)
                {
                    auto target = root.getChildFile (folder).getChildFile (resource);
                    target.getParentDirectory().createDirectory();
                    target.replaceWithData (XResourceLibrary::XgetResource (resource).getData(), XResourceLibrary::XgetResource (resource).getSize());
                }
            };

            if (type == 1)
            {
                copyResources (XBrimcastelDSPDevice::C_styleFileList, "styles");
                copyResources (XBrimcastelDSPDevice::C_javascriptFileList, "javascript");
            }
            else
            {
                copyResources (XPelorandSMDevice::C_styleFileList, "styles");
                copyResources (XPelorandSMDevice::C_javascriptFileList, "javascript");
                copyResources (XPelorandSMDevice::C_cgiFileList, "cgi");
            }

            return true;
        }

        /** Starts the stand-in unit on the web root and the browser. */
        bool serve (const char* kind)
        {
            port = freeLoopbackPort();
            const auto script = sourceFolder().getChildFile ("tests/model/panels/support/web_unit_server.py");

            if (! server.start ({ "/usr/bin/python3", script.getFullPathName(), juce::String (port), webRoot().getFullPathName(), kind },
                                folder.child ("server.log"))
                || ! waitForPort (port))
                return false;

            browser = std::make_unique<TestBrowser>();
            return browser->start();
        }

        juce::String address (const juce::String& path) const { return "http://127.0.0.1:" + juce::String (port) + "/" + path; }

        /** Steers the stand-in unit from the page (same origin) and gives its answer. */
        juce::var control (const juce::String& query)
        {
            return browser->evaluate ("fetch ('/__control?" + query + "').then (r => r.json())");
        }

        /** Waits until the page's event stream is open at the stand-in unit (the page opens it a
            second after its start). */
        bool waitForStream()
        {
            for (int i = 0; i < 100; ++i)
            {
                if ((int) control ("log=1")["streams"] > 0)
                    return true;

                browser->pump (100);
            }

            return false;
        }

        /** The requests the stand-in unit logged whose path starts with the text. */
        juce::Array<juce::var> logged (const juce::String& pathStart)
        {
            juce::Array<juce::var> found;
            auto log = control ("log=1")["log"];

            for (int i = 0; i < log.size(); ++i)
                if (log[i]["path"].toString().startsWith (pathStart))
                    found.add (log[i]);

            return found;
        }

        juce::File webFolder() const { return folder.child ("compiled"); }
        juce::File webRoot() const { return folder.child ("unit").getChildFile ("web"); }

        ScopedTestFolder folder;
        juce::OwnedArray<XControlPanelWebContainer> pages;
        XDeviceCompileMaps maps;
        TestBackgroundProcess server;
        std::unique_ptr<TestBrowser> browser;
        int port = 0;
    };
}
