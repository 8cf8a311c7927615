// glib's headers use the names Qt defines as keywords ("signals"): they come first.
#include <libsecret/secret.h>

#include "shared/client/SecretServiceCredentialBackend.h"
#include "shared/client/SecretLibrary.h"

#include <QByteArray>

#include <memory>

namespace ondel::client {

namespace {

// One static instance serves the store, search and clear calls below, so what Write creates is
// what Read, Delete and List look for. SECRET_SCHEMA_NONE makes the schema name part of the match:
// changing the name would leave entries already stored unfound.
const SecretSchema* Schema() {
    static const SecretSchema schema = {
        "org.ondel.Credential",
        SECRET_SCHEMA_NONE,
        {
            {"target", SECRET_SCHEMA_ATTRIBUTE_STRING},   // lower-cased: targets compare without regard to case
            {"name", SECRET_SCHEMA_ATTRIBUTE_STRING},     // the target as written
            {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// The tables are made without destroy functions, so this frees the table alone and leaves keys and
// values to their owners.
struct TableFree {
    void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
using Table = std::unique_ptr<GHashTable, TableFree>;

// The attributes point into `keep`, which must outlive the table.
Table Attributes(std::initializer_list<std::pair<const char*, QByteArray>> pairs, QList<QByteArray>& keep) {
    Table table(g_hash_table_new(g_str_hash, g_str_equal));
    for (const auto& [name, value] : pairs) {
        keep.append(value);
        // The key is stored as a bare pointer and must be a literal. The non-const data() detaches
        // the bytes from the copy in `pairs`, so the pointer belongs to the element in `keep`.
        g_hash_table_insert(table.get(), const_cast<char*>(name), keep.last().data());
    }
    return table;
}

// Callers judge a call by its result and drop the error. They set the pointer back to null before
// reusing it, since GLib expects an empty GError on entry.
void Free(GError* error) {
    if (error)
        g_error_free(error);
}

// Owns one GObject reference and gives it back on every return path. Copying is off because two
// owners would release the same reference twice.
template <class T>
struct Object {
    explicit Object(T* object) : Ptr(object) {}
    ~Object() { SecretLibrary::ObjectUnref(Ptr); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    T* Ptr;
};

// Owns a search result: the list and one reference to each item. A null list is GLib's empty list,
// so a failed search needs no case of its own.
struct Found {
    GList* items = nullptr;
    ~Found() { g_list_free_full(items, SecretLibrary::ObjectUnref); }
};

QString Attribute(SecretRetrievable* item, const char* name) {
    GHashTable* attributes = secret_retrievable_get_attributes(item);
    if (!attributes)
        return QString();
    // The value points into the table, so it is copied into a QString before the table is
    // released.
    const auto* value = static_cast<const char*>(g_hash_table_lookup(attributes, name));
    const QString text = value ? QString::fromUtf8(value) : QString();
    g_hash_table_unref(attributes);
    return text;
}

}  // namespace

// The result tells only whether the new entry was stored; the clean-up of other entries after that
// does not change it.
bool SecretServiceCredentialBackend::Write(const QString& target, const QString& user, const QString& secret,
                                           const QString& comment) {
    // Stored first: when the store fails (a locked keyring, a cancelled prompt) the old entry stays.
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    Free(error);
    if (!service)
        return false;
    Object<SecretService> serviceRef(service);
    const QByteArray where = _collection.isEmpty() ? QByteArray(SECRET_COLLECTION_DEFAULT) : _collection.toUtf8();
    error = nullptr;
    // The alias may have no collection, which gives null without an error, so the pointer is
    // tested and not the error.
    SecretCollection* collection =
        secret_collection_for_alias_sync(service, where.constData(), SECRET_COLLECTION_NONE, nullptr, &error);
    Free(error);
    if (!collection)
        return false;
    Object<SecretCollection> collectionRef(collection);

    QList<QByteArray> keep;
    keep.reserve(3);
    // Two spellings are kept: for "App/Main", target holds "app/main" for lookups and name holds
    // "App/Main" for List to return.
    Table attributes = Attributes({{"target", target.toLower().toUtf8()}, {"name", target.toUtf8()}, {"user", user.toUtf8()}}, keep);
    const QByteArray label = comment.toUtf8();
    const QByteArray bytes = secret.toUtf8();
    SecretValue* value = secret_value_new(bytes.constData(), bytes.size(), "text/plain");
    error = nullptr;
    // SECRET_ITEM_CREATE_REPLACE replaces only an item whose attributes are all equal. The same
    // target with another user or spelling becomes a second item, which the loop below removes.
    SecretItem* item = secret_item_create_sync(collection, Schema(), attributes.get(), label.constData(), value,
                                               SECRET_ITEM_CREATE_REPLACE, nullptr, &error);
    secret_value_unref(value);
    Free(error);
    if (!item)
        return false;
    Object<SecretItem> itemRef(item);

    // One entry per target, whatever user or spelling it held before: the others go now.
    const QByteArray stored = SecretLibrary::ProxyObjectPath(item);
    QList<QByteArray> keepTarget;
    keepTarget.reserve(1);
    // Only target is given, so entries match whatever their name and user. SECRET_SEARCH_ALL is
    // needed because a search otherwise stops at one match.
    Table byTarget = Attributes({{"target", target.toLower().toUtf8()}}, keepTarget);
    error = nullptr;
    Found found;
    found.items = secret_service_search_sync(service, Schema(), byTarget.get(), SECRET_SEARCH_ALL, nullptr, &error);
    Free(error);
    for (GList* l = found.items; l; l = l->next) {
        auto* other = static_cast<SecretItem*>(l->data);
        // The item just stored matches the search too; its object path tells it from the ones to
        // delete.
        if (stored == SecretLibrary::ProxyObjectPath(other))
            continue;
        // A fresh error for each item, so one failed delete does not stop the rest.
        GError* deleteError = nullptr;
        secret_item_delete_sync(other, nullptr, &deleteError);
        Free(deleteError);
    }
    return true;
}

CredentialRead SecretServiceCredentialBackend::Read(const QString& target) {
    QList<QByteArray> keep;
    keep.reserve(1);
    Table attributes = Attributes({{"target", target.toLower().toUtf8()}}, keep);
    GError* error = nullptr;
    Found found;
    // Without SECRET_SEARCH_ALL at most one item comes back. The unlock flag lets the service ask
    // the user to open a locked keyring, so this call can block on a prompt.
    found.items = secret_password_searchv_sync(
        Schema(), attributes.get(), SecretSearchFlags(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr, &error);
    Free(error);
    if (!found.items)
        return {};
    auto* item = static_cast<SecretRetrievable*>(found.items->data);
    GError* readError = nullptr;
    SecretValue* value = secret_retrievable_retrieve_secret_sync(item, nullptr, &readError);
    Free(readError);
    if (!value)
        return {};
    gsize length = 0;
    const gchar* data = secret_value_get(value, &length);
    // `data` belongs to `value`, so the text is copied out before the unref; the explicit length
    // means no terminator is relied on.
    CredentialRead read{true, Attribute(item, "user"), QString::fromUtf8(data, qsizetype(length))};
    secret_value_unref(value);
    return read;
}

bool SecretServiceCredentialBackend::Delete(const QString& target) {
    QList<QByteArray> keep;
    keep.reserve(1);
    Table attributes = Attributes({{"target", target.toLower().toUtf8()}}, keep);
    GError* error = nullptr;
    // False covers both a failed call and a target with no entry to remove.
    const gboolean removed = secret_password_clearv_sync(Schema(), attributes.get(), nullptr, &error);
    Free(error);
    return removed;
}

QStringList SecretServiceCredentialBackend::List(const QString& prefix) {
    // An empty table leaves the schema name as the only condition, which selects this program's
    // entries under any target.
    Table attributes(g_hash_table_new(g_str_hash, g_str_equal));
    GError* error = nullptr;
    Found found;
    found.items = secret_password_searchv_sync(Schema(), attributes.get(), SECRET_SEARCH_ALL, nullptr, &error);
    Free(error);
    QStringList out;
    for (GList* l = found.items; l; l = l->next) {
        const QString name = Attribute(static_cast<SecretRetrievable*>(l->data), "name");
        // The prefix ignores case, but the duplicate check does not: names that differ only in
        // case are both listed.
        if (name.startsWith(prefix, Qt::CaseInsensitive) && !out.contains(name))
            out.append(name);
    }
    return out;
}

}  // namespace ondel::client
