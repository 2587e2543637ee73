// What the status decoders need of the integration beyond the files the target compiles: the
// log goes nowhere, the processing thread's queues take their entries and drop them, and no
// ConMon processor exists (nobody is told of changes).
#include "dante/libs/lib_tls_client/event_queue.h"
#include "net/dante/XDanteBrowseProcessor.h"
#include "net/dante/XDanteConmonProcessor.h"
#include "services/XLogger.h"

void XLogger::Xlog (XLogLevel, const char*) {}
void XLogger::Xlog (XLogLevel, const juce::String&) {}
void XLogger::XlogRepeated (XLogLevel, const juce::String&, const juce::String&) {}
juce::String XLogger::XoutsideText (const juce::String& text) { return text; }

std::unique_ptr<XDanteConmonProcessor> XDanteConmonProcessor::C_Singleton;
std::unique_ptr<XDanteBrowseProcessor> XDanteBrowseProcessor::C_Singleton;

Dante::EventQueue::~EventQueue() = default;

XDanteBrowseProcessor::XDanteBrowseProcessor() : juce::Thread ("fuzz") {}
XDanteBrowseProcessor::~XDanteBrowseProcessor() = default;
void XDanteBrowseProcessor::run() {}

XDanteBrowseProcessor& XDanteBrowseProcessor::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton.reset (new XDanteBrowseProcessor());

    return *C_Singleton;
}

void XDanteBrowseProcessor::XaddBackgroundQueryList (XDanteProcessDevice*, juce::uint16) {}
void XDanteBrowseProcessor::XaddBackgroundRoutingQueryList (XDanteProcessDevice*, QueltoDanteRoutingRequestType) {}
