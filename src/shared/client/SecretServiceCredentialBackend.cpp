// glib's headers use the names Qt defines as keywords ("signals"): they come first.
#include <libsecret/secret.h>

#include "shared/client/SecretServiceCredentialBackend.h"

#include <QByteArray>

#include <memory>

namespace ondel::client {

namespace {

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

struct TableFree {
    void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
using Table = std::unique_ptr<GHashTable, TableFree>;

// The attributes point into `keep`, which must outlive the table.
Table Attributes(std::initializer_list<std::pair<const char*, QByteArray>> pairs, QList<QByteArray>& keep) {
    Table table(g_hash_table_new(g_str_hash, g_str_equal));
    for (const auto& [name, value] : pairs) {
        keep.append(value);
        g_hash_table_insert(table.get(), const_cast<char*>(name), keep.last().data());
    }
    return table;
}

void Free(GError* error) {
    if (error)
        g_error_free(error);
}

struct Found {
    GList* items = nullptr;
    ~Found() { g_list_free_full(items, g_object_unref); }
};

QString Attribute(SecretRetrievable* item, const char* name) {
    GHashTable* attributes = secret_retrievable_get_attributes(item);
    if (!attributes)
        return QString();
    const auto* value = static_cast<const char*>(g_hash_table_lookup(attributes, name));
    const QString text = value ? QString::fromUtf8(value) : QString();
    g_hash_table_unref(attributes);
    return text;
}

}  // namespace

bool SecretServiceCredentialBackend::Write(const QString& target, const QString& user, const QString& secret,
                                           const QString& comment) {
    Delete(target);   // one entry per target, whatever user it held before
    QList<QByteArray> keep;
    keep.reserve(3);
    Table attributes = Attributes({{"target", target.toLower().toUtf8()}, {"name", target.toUtf8()}, {"user", user.toUtf8()}}, keep);
    const QByteArray label = comment.toUtf8();
    const QByteArray bytes = secret.toUtf8();
    GError* error = nullptr;
    SecretValue* value = secret_value_new(bytes.constData(), bytes.size(), "text/plain");
    const gboolean ok = secret_password_storev_binary_sync(Schema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                                           label.constData(), value, nullptr, &error);
    secret_value_unref(value);
    Free(error);
    return ok;
}

CredentialRead SecretServiceCredentialBackend::Read(const QString& target) {
    QList<QByteArray> keep;
    keep.reserve(1);
    Table attributes = Attributes({{"target", target.toLower().toUtf8()}}, keep);
    GError* error = nullptr;
    Found found;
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
    CredentialRead read{true, Attribute(item, "user"), QString::fromUtf8(data, qsizetype(length))};
    secret_value_unref(value);
    return read;
}

bool SecretServiceCredentialBackend::Delete(const QString& target) {
    QList<QByteArray> keep;
    keep.reserve(1);
    Table attributes = Attributes({{"target", target.toLower().toUtf8()}}, keep);
    GError* error = nullptr;
    const gboolean removed = secret_password_clearv_sync(Schema(), attributes.get(), nullptr, &error);
    Free(error);
    return removed;
}

QStringList SecretServiceCredentialBackend::List(const QString& prefix) {
    Table attributes(g_hash_table_new(g_str_hash, g_str_equal));
    GError* error = nullptr;
    Found found;
    found.items = secret_password_searchv_sync(Schema(), attributes.get(), SECRET_SEARCH_ALL, nullptr, &error);
    Free(error);
    QStringList out;
    for (GList* l = found.items; l; l = l->next) {
        const QString name = Attribute(static_cast<SecretRetrievable*>(l->data), "name");
        if (name.startsWith(prefix, Qt::CaseInsensitive) && !out.contains(name))
            out.append(name);
    }
    return out;
}

}  // namespace ondel::client
