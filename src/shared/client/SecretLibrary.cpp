// glib's headers use the names Qt defines as keywords ("signals"): they come first.
#include <libsecret/secret.h>

#include "shared/client/SecretLibrary.h"
#include "shared/io/LazyLibrary.h"

#include <QString>
#include <QtGlobal>

// The one list of library functions in use. It is expanded twice, for the pointer fields and for
// their lookup, so the two cannot drift apart. A new function needs an entry here and, if code
// calls it by its own name, a forwarder below. The last two have no such forwarder and are reached
// through ObjectUnref and ProxyObjectPath.
#define ONDEL_SECRET_FUNCTIONS(X)                                                                                     \
    X(secret_service_get_sync) X(secret_collection_for_alias_sync) X(secret_value_new) X(secret_item_create_sync)    \
    X(secret_value_unref) X(secret_service_search_sync) X(secret_item_delete_sync) X(secret_password_searchv_sync)   \
    X(secret_retrievable_retrieve_secret_sync) X(secret_value_get) X(secret_password_clearv_sync)                    \
    X(secret_retrievable_get_attributes) X(g_object_unref) X(g_dbus_proxy_get_object_path)

namespace ondel::client {

namespace {

struct SecretFunctions {
    ONDEL_SECRET_FUNCTIONS(ONDEL_LAZY_POINTER)
};

// Gives the table of function pointers; each caller checks it for null before use and has its own
// fallback. The static is set up once, even when several threads make the first call.
const SecretFunctions* Secret() {
    // Never closed: GLib's types cannot be unregistered. GObject's and GIO's functions are found through
    // libsecret's own dependencies.
    static auto* library = new io::LazyLibrary<SecretFunctions>("libsecret-1.so.0", "libsecret");
    return library->Get([](SecretFunctions& f, const auto& look) { ONDEL_SECRET_FUNCTIONS(ONDEL_LAZY_LOOK) });
}

}  // namespace

// Null is accepted, so clean-up code can pass an object it never got.
void SecretLibrary::ObjectUnref(void* object) {
    if (const auto* f = Secret(); f && object)
        f->g_object_unref(object);
}

// The path belongs to the proxy: copy it if it must outlive the object.
const char* SecretLibrary::ProxyObjectPath(void* proxy) {
    const auto* f = Secret();
    return f && proxy ? f->g_dbus_proxy_get_object_path(static_cast<GDBusProxy*>(proxy)) : nullptr;
}

}  // namespace ondel::client

// Hidden: in a program that exports its symbols, libsecret's calls of its own functions would reach these instead.
#pragma GCC visibility push(hidden)
extern "C" {

// This and the functions below carry libsecret's own names and signatures, so ordinary calls to
// them land here and go on through the table. When there is no table, they return null or FALSE
// and leave the GError unset. A caller must therefore test the error pointer before it reads a
// message from it.
SecretService* secret_service_get_sync(SecretServiceFlags flags, GCancellable* cancellable, GError** error) {
    const auto* f = ondel::client::Secret();
    return f ? f->secret_service_get_sync(flags, cancellable, error) : nullptr;
}

// Null without an error is also libsecret's answer when no collection has the alias.
SecretCollection* secret_collection_for_alias_sync(SecretService* service, const gchar* alias,
                                                   SecretCollectionFlags flags, GCancellable* cancellable,
                                                   GError** error) {
    const auto* f = ondel::client::Secret();
    return f ? f->secret_collection_for_alias_sync(service, alias, flags, cancellable, error) : nullptr;
}

SecretValue* secret_value_new(const gchar* secret, gssize length, const gchar* contentType) {
    const auto* f = ondel::client::Secret();
    return f ? f->secret_value_new(secret, length, contentType) : nullptr;
}

SecretItem* secret_item_create_sync(SecretCollection* collection, const SecretSchema* schema, GHashTable* attributes,
                                    const gchar* label, SecretValue* value, SecretItemCreateFlags flags,
                                    GCancellable* cancellable, GError** error) {
    const auto* f = ondel::client::Secret();
    return f ? f->secret_item_create_sync(collection, schema, attributes, label, value, flags, cancellable, error)
             : nullptr;
}

// Ignores null, so a failed secret_value_new needs no check before clean-up.
void secret_value_unref(gpointer value) {
    if (const auto* f = ondel::client::Secret(); f && value)
        f->secret_value_unref(value);
}

// Null is GLib's empty list, so without the library a search looks like one that found nothing.
GList* secret_service_search_sync(SecretService* service, const SecretSchema* schema, GHashTable* attributes,
                                  SecretSearchFlags flags, GCancellable* cancellable, GError** error) {
    const auto* f = ondel::client::Secret();
    return f ? f->secret_service_search_sync(service, schema, attributes, flags, cancellable, error) : nullptr;
}

gboolean secret_item_delete_sync(SecretItem* self, GCancellable* cancellable, GError** error) {
    const auto* f = ondel::client::Secret();
    return f ? f->secret_item_delete_sync(self, cancellable, error) : FALSE;
}

// As with the service search, null reads as an empty list.
GList* secret_password_searchv_sync(const SecretSchema* schema, GHashTable* attributes, SecretSearchFlags flags,
                                    GCancellable* cancellable, GError** error) {
    const auto* f = ondel::client::Secret();
    return f ? f->secret_password_searchv_sync(schema, attributes, flags, cancellable, error) : nullptr;
}

SecretValue* secret_retrievable_retrieve_secret_sync(SecretRetrievable* self, GCancellable* cancellable,
                                                     GError** error) {
    const auto* f = ondel::client::Secret();
    return f ? f->secret_retrievable_retrieve_secret_sync(self, cancellable, error) : nullptr;
}

// The bytes belong to the value and must be used before it is released.
const gchar* secret_value_get(SecretValue* value, gsize* length) {
    const auto* f = ondel::client::Secret();
    if (f)
        return f->secret_value_get(value, length);
    // Sets the length as well, so a caller that reads it without testing the pointer sees 0 and
    // not an unset variable.
    if (length)
        *length = 0;
    return nullptr;
}

// FALSE without an error is also what libsecret gives when no item matched.
gboolean secret_password_clearv_sync(const SecretSchema* schema, GHashTable* attributes, GCancellable* cancellable,
                                     GError** error) {
    const auto* f = ondel::client::Secret();
    return f ? f->secret_password_clearv_sync(schema, attributes, cancellable, error) : FALSE;
}

// A table that is returned belongs to the caller, who must release it; test for null before a
// lookup in it.
GHashTable* secret_retrievable_get_attributes(SecretRetrievable* self) {
    const auto* f = ondel::client::Secret();
    return f ? f->secret_retrievable_get_attributes(self) : nullptr;
}

}  // extern "C"
#pragma GCC visibility pop

#undef ONDEL_SECRET_FUNCTIONS
