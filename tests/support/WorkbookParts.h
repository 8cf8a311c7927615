#pragma once

#include <QByteArray>
#include <QString>

#include <zip.h>

namespace ondel::test {

// One part of a workbook package (or any ZIP held in memory) as text; empty when it is missing.
inline QString ZipPart(const QByteArray& archive, const char* part) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    zip_t* z = src ? zip_open_from_source(src, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!z) {
        if (src)
            zip_source_free(src);
        return {};
    }
    QByteArray out;
    if (zip_file_t* f = zip_fopen(z, part, 0)) {
        char buf[8192];
        zip_int64_t n;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0)
            out.append(buf, qsizetype(n));
        zip_fclose(f);
    }
    zip_close(z);
    return QString::fromUtf8(out);
}

}  // namespace ondel::test
