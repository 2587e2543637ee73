#pragma once

// The option dialog of a new project device, on a project with a Varnel DSP device of the
// built-in library (4 card slots, Dante option card, scheduler and controller roles) and, when a
// test asks, the device's design templates in the template catalogue.

#include "dialogs/setup/XDeviceCardConfigDialog.h"
#include "gui/editors/DocumentEditorFixtures.h"
#include "services/XDSPDesignInfo.h"

namespace CardConfigFixtures
{
    using namespace DocumentEditorFixtures;

    class CardConfigTest : public DocumentEditorTest
    {
    protected:
        void SetUp() override
        {
            DocumentEditorTest::SetUp();
            device = placeDevice<XVarnelDSPDevice> (*project, DocumentEditorFixtures::varnelDSPID, "Rack");
            ASSERT_NE (device, nullptr);
            // As the project editor builds a dropped device's points.
            device->XreConstructIOPointsFromDefinition();
        }

        void TearDown() override
        {
            XBaseDialog::XdeleteAllDialogs();
            XDSPDesignInfo::XcleanupList();
            DocumentEditorTest::TearDown();
        }

        static XDeviceCardConfigScreen& screen() { return *XDeviceCardConfigDialog::C_configScreen; }

        /** The device's definition, to be changed in place by the test. */
        XVarnelDeviceDefinition& changedDefinition()
        {
            TestDefinitions::markChanged();
            return *device->XgetDeviceDefinition();
        }

        /** Two templates of the device's model: "Cached", whose files are in the template cache
            (its design exported from another device of the model), and "Missing", not
            downloaded. A third template is of another model. */
        void addTemplates()
        {
            auto* source = placeDevice<XVarnelDSPDevice> (*project, DocumentEditorFixtures::varnelDSPID, "Source");
            ASSERT_NE (source, nullptr);
            templates.createDirectory();
            ASSERT_TRUE (source->XexportSchematic (templates.getChildFile ("cached.dspxml")));

            juce::Image picture (juce::Image::RGB, 40, 30, true);
            juce::FileOutputStream png (templates.getChildFile ("cached.png"));
            ASSERT_TRUE (png.openedOk() && juce::PNGImageFormat().writeImageToStream (picture, png));
            png.flush();

            const auto entry = [] (const char* name, const char* file, const char* models)
            {
                return juce::String ("<DESIGN NAME=\"") + name + "\" DESC=\"About " + name + "\" DESIGN_CACHE_LOCATION=\"" + file
                     + ".dspxml\" IMAGE_CACHE_LOCATION=\"" + file + ".png\" SUPPORTED_MODEL=\"" + models
                     + "\" DESIGN_DOWNLOAD_URL=\"https://127.0.0.1:9/" + file + ".zip\"/>";
            };

            folder.child (XDSPDesignInfo::C_listFileName)
                .replaceWithText ("<ROOT><DESIGN_LIST DESIGN_TEMPLATE_VERSION=\"1\">" + entry ("Cached", "cached", "(GENERIC_VARNEL_DSP)")
                                  + entry ("Missing", "missing", "(GENERIC_VARNEL_DSP)") + entry ("Elsewhere", "elsewhere", "(OTHER)")
                                  + "</DESIGN_LIST></ROOT>");
            XDSPDesignInfo::XloadDesignListFromFile();
        }

        /** The template list's texts, "|"-joined. */
        static juce::String templateItems()
        {
            juce::StringArray texts;

            for (int i = 0; i < screen().rootItem->getNumSubItems(); ++i)
                if (auto* leaf = dynamic_cast<XTreeLeafItem*> (screen().rootItem->getSubItem (i)))
                    texts.add (leaf->name);

            return texts.joinIntoString ("|");
        }

        XVarnelDSPDevice* device = nullptr;
        juce::File templates { folder.child (XDSPDesignInfo::C_templateFolderName) };
    };
}
