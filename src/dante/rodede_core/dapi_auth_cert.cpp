#include "dante/rodede_core/dapi_auth.h"

// Placeholders of our own: an authority whose private key was never kept, and the pin of a key
// no server holds. A deployment configures the real Domain Manager authority and pin.
const char* const caCert =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIDQTCCAimgAwIBAgIUO4P5tnKtbKUAqqlQY7eoDdRpnT4wDQYJKoZIhvcNAQEL\n"
    "BQAwMDEuMCwGA1UEAwwlWnVkYXpldiBQbGFjZWhvbGRlciBEb21haW4gTWFuYWdl\n"
    "ciBDQTAeFw0yNjEyMTQxNzQyNTZaFw00NjEyMDkxNzQyNTZaMDAxLjAsBgNVBAMM\n"
    "JVp1ZGF6ZXYgUGxhY2Vob2xkZXIgRG9tYWluIE1hbmFnZXIgQ0EwggEiMA0GCSqG\n"
    "SIb3DQEBAQUAA4IBDwAwggEKAoIBAQC4kibkh2XzBDveZ0jYxpRcwy/0xUQOdmrr\n"
    "3MrpMCDIqyNed2dQWCfQFuSSDCIu+KMYBQQZpq5X3VRp56cQCz45J5GGfhz2aYTW\n"
    "3ZZ6B6aLu0qsia/VhKmypdAE1omNT53m0+RkVUxC/EggUEBhenjE/iPJokqt6f4t\n"
    "2gc6kshzIetHcbg2SMbADnvSEaiaMfcCuwQ0DQr6HAFvsi1uW2cHsxzZynMvzHUl\n"
    "/CNeXbBTN+KXYXLlRl2vpMuZ32gpQvR4TIq+yioVGc7yAAjqSqtlqeKJbzw0p8N9\n"
    "O7utFdSF9+QgjS3wSjchc+uSTa1E8YowTXQW0RTRZlvfVJzfFMdHAgMBAAGjUzBR\n"
    "MB0GA1UdDgQWBBT9VDQEvCuG9vorLkEuoD2JJjivozAfBgNVHSMEGDAWgBT9VDQE\n"
    "vCuG9vorLkEuoD2JJjivozAPBgNVHRMBAf8EBTADAQH/MA0GCSqGSIb3DQEBCwUA\n"
    "A4IBAQCuHjS7tubzpdijWnVgMvQfDATb1j+uu20G2Ijb401pUSAOHquBEXL754w+\n"
    "wGIrUHDlxdFLKd+X2CTrIPL/iz6rMOCbeoTDgN3KKbealO8myq2fLhNqQ222QsN7\n"
    "9ae4xtbOVdsS/pCs4tdDIeNvqgPQXaodb5/svJwxs12aRRSpIp9le2dgCratMeoU\n"
    "mKL6YQ+MxpVtapu3B1udfIHg7gAQS02Kb4ifdLV9VE6EKr+Ai+lKsqClVBKBeErF\n"
    "IhNn5YVyCuM0hDDzPSOtDVxASjDqLzZa9L+7owp7BXAVJ41rATBLJ5BVuxbaqse2\n"
    "w8LzdIaVR7BInaey7Ct0wV7f8DaW\n"
    "-----END CERTIFICATE-----\n";

const char* const DDMV1_0_X_FINGERPRINT = "sha256//M8bsyzWZBYVBMt7XPvzuEf+y2FZxkBrbtitBYIeoCDk=";
