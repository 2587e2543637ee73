#include "dante/conmon/conmon_client_internal.h"

#include <cstdlib>

namespace
{
    aud_error_t send_tracked (conmon_client_adhoc* adhoc, conmon_client_response_fn callback, conmon_client_request_id_t* request_id, uint16_t length)
    {
        if (length == 0)
            return AUD_ERR_INVALIDPARAMETER;

        const aud_error_t result = conmon_client_local_send_message_with_handler (adhoc->local, callback, request_id,
                                                                                 conmon_client_get_request_buffer (adhoc->client), length);

        if (result != AUD_SUCCESS)
            aud_log (conmon_client_log (adhoc->client), AUD_LOGLEVEL_DEBUG, "%s: error sending message: %s", "conmon_client_adhoc_send",
                     aud_error_message (result, adhoc->errbuf));

        return result;
    }

    uint16_t version_of (const conmon_client_adhoc* adhoc) { return conmon_client_get_config (adhoc->client)->ipc_version; }
}

aud_error_t conmon_client_adhoc_new (conmon_client* client, conmon_client_local* local, conmon_client_adhoc** out)
{
    auto* adhoc = static_cast<conmon_client_adhoc*> (std::calloc (1, sizeof (conmon_client_adhoc)));

    if (adhoc == nullptr)
        return AUD_ERR_NOMEMORY;

    adhoc->env = conmon_client_get_env (client);
    adhoc->errbuf = conmon_client_get_errbuf (client);
    adhoc->client = client;
    adhoc->local = local;
    *out = adhoc;
    return AUD_SUCCESS;
}

void conmon_client_adhoc_delete (conmon_client_adhoc* adhoc)
{
    std::free (adhoc);
}

aud_error_t conmon_client_adhoc_send_control_message (conmon_client_adhoc* adhoc, conmon_client_response_fn callback, conmon_client_request_id_t* request_id,
                                                      const char* device_name, uint16_t head_word, const uint8_t* vendor_id, const uint8_t* body,
                                                      uint16_t body_size, const aud_utime* timeout)
{
    const uint16_t length = conmon_ipc_write_send_message (conmon_client_get_request_buffer (adhoc->client), version_of (adhoc), 0, CONMON_CHANNEL_TYPE_CONTROL,
                                                           timeout, device_name, head_word, vendor_id, body, body_size);
    return send_tracked (adhoc, callback, request_id, length);
}

aud_error_t conmon_client_adhoc_register_monitoring_messages (conmon_client_adhoc* adhoc, conmon_client_response_fn callback,
                                                              conmon_client_request_id_t* request_id, uint16_t channel_type, uint16_t direction, uint16_t port,
                                                              int enable)
{
    const uint16_t length = conmon_ipc_write_register_messages_request (conmon_client_get_request_buffer (adhoc->client), version_of (adhoc), 0, enable,
                                                                        channel_type, direction, enable ? port : 0);
    return send_tracked (adhoc, callback, request_id, length);
}

aud_error_t conmon_client_adhoc_subscribe (conmon_client_adhoc* adhoc, conmon_client_response_fn callback, conmon_client_request_id_t* request_id,
                                           uint16_t channel_type, const char* device_name, uint16_t port, int subscribe)
{
    uint8_t* buffer = conmon_client_get_request_buffer (adhoc->client);
    const uint16_t length = subscribe ? conmon_ipc_write_subscribe_request (buffer, version_of (adhoc), 0, channel_type, device_name, port)
                                      : conmon_ipc_write_unsubscribe_request (buffer, version_of (adhoc), 0, channel_type, device_name, 0);
    return send_tracked (adhoc, callback, request_id, length);
}

void conmon_client_adhoc_on_domain_changing (conmon_client_adhoc* adhoc)
{
    if (! dante_domain_uuid_equals (conmon_client_get_domain_uuid (adhoc->client), &DANTE_DOMAIN_UUID_ADHOC))
        return;

    uint8_t* buffer = conmon_client_get_request_buffer (adhoc->client);
    const uint16_t length = conmon_ipc_write_clear_remote_request (buffer, version_of (adhoc), 0);
    const aud_error_t result = conmon_client_local_send_message (adhoc->local, buffer, length);

    if (result != AUD_SUCCESS)
        aud_log (conmon_client_log (adhoc->client), AUD_LOGLEVEL_DEBUG, "%s: error sending CLEAR_REMOTE message: %s", "conmon_client_adhoc_on_domain_changing",
                 aud_error_message (result, adhoc->errbuf));
}

void conmon_client_adhoc_on_domain_changed (conmon_client_adhoc*)
{
}
