#pragma once

#include <QString>
#include <QtGlobal>

#include <mutex>
#include <type_traits>

#include <dlfcn.h>

namespace ondel::io {

// A library the program opens by its soname on first use instead of linking it, with the functions it calls
// looked up once. `Functions` is a struct of function pointers; Get's `bind(f, look)` calls `look(name, f.member)`
// for each (ONDEL_LAZY_LOOK writes that call from a function list). A library that cannot be opened, or lacks one
// of them, gives null from then on, and the reason once in the log ("libzip could not be loaded: …").
template <typename Functions>
class LazyLibrary {
public:
    LazyLibrary(const char* soname, const char* label) : _soname(soname), _label(label) {}

    template <typename Bind>
    const Functions* Get(Bind bind) {
        std::call_once(_once, [&] {
            Open(bind);
            if (!_ok)
                qWarning("%s", qPrintable(_error));
        });
        return _ok ? &_f : nullptr;
    }

private:
    template <typename Bind>
    void Open(Bind bind) {
        void* handle = ::dlopen(_soname, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            _error = QString::fromLatin1(_label) + QStringLiteral(" could not be loaded: ") +
                     QString::fromLocal8Bit(why ? why : "not found");
            return;
        }
        bool all = true;
        bind(_f, [&](const char* name, auto& slot) {
            if (!all)
                return;
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(::dlsym(handle, name));
            if (!slot) {
                all = false;
                _error = QString::fromLatin1(_label) + QStringLiteral(" lacks ") + QString::fromLatin1(name);
            }
        });
        _ok = all;
    }

    const char* _soname;
    const char* _label;
    std::once_flag _once;
    bool _ok = false;
    QString _error;
    Functions _f;
};

}  // namespace ondel::io

#define ONDEL_LAZY_POINTER(name) decltype(&::name) name = nullptr;
#define ONDEL_LAZY_LOOK(name) look(#name, f.name);
