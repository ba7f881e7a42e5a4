#pragma once
// Which names the platform's file system gives a meaning of its own: the
// rules differ by platform, and every other layer asks here.

namespace vzn {

// Posix: only '/' and NUL are special, so ':' is an ordinary character.
// Windows: ':' opens a drive or a stream, some characters cannot appear at
// all and some names are devices.
enum class NameRules { Posix, Windows };

NameRules PlatformNameRules();

}  // namespace vzn
