#pragma once

// The DAPI instance: the root of the Dante stack. It owns the environment, the runtime the host
// thread drives, the domain handler, the component core and the DDP demultiplexer.

#include "dante/dante_common/dc_runtime.h"
#include "dante/dapi_core/dante_domain_handler.h"
#include "dante/dapi_core/dapi_core.h"

enum { DAPI_PACKET_BUFFER_SIZE = 1500 };

struct dapi_config
{
    const dante_domain_handler_settings* domain_handler_settings;
};

struct dapi
{
    aud_env* shared_env;
    aud_env* env;
    dapi_core core;
    dante_runtime* runtime;
    dante_domain_handler* domain_handler;
    dapi_ddp_demux* demux;
    uint8_t packet_buffer[DAPI_PACKET_BUFFER_SIZE];
};

aud_error_t dapi_new (dapi** out);
aud_error_t dapi_new_config (const dapi_config* config, dapi** out);
void dapi_delete (dapi* instance);
aud_env* dapi_get_env (dapi* instance);
dante_runtime* dapi_get_runtime (dapi* instance);
dante_domain_handler* dapi_get_domain_handler (dapi* instance);
