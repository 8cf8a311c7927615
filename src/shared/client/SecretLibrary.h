#pragma once

namespace ondel::client {

// libsecret (with GIO and GObject under it) is opened on first use rather than linked, so that a start that
// never reads a saved sign-in does not load and relocate it. The secret_* functions the credential backend
// calls are defined in SecretLibrary.cpp and forward to the opened library; when it cannot be opened they
// return null or false, which the backend reads as a store that is not there.
class SecretLibrary {
public:
    // GObject's and GIO's functions the backend needs, from the same library; null when it could not be opened.
    static void ObjectUnref(void* object);
    static const char* ProxyObjectPath(void* proxy);
};

}  // namespace ondel::client
