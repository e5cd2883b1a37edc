#include "core/common/messages.h"

namespace vexlo {
namespace messages {

std::wstring CannotWriteScript(const std::wstring& reason) {
    return L"\r\nCannot write script (" + reason + L") !";
}

std::wstring CannotPassPath(const std::wstring& path) {
    return L"\r\nThis name cannot be given to the converter unchanged : " + path + L" !";
}

std::wstring NotOurFile(const std::wstring& path) {
    return L"\r\nWill not replace " + path +
           L" : the file is not Vexlo's own. Move or rename it and convert again !";
}

std::wstring ConverterNotFound(const std::wstring& searched) {
    return L"\r\nffmpeg not found (looked in " + searched + L") !";
}

std::wstring CannotStartConverter(const std::wstring& reason) {
    return L"\r\nCannot start the converter (" + reason + L") !";
}

std::wstring ConversionFailed(const ConverterExit& exit) {
    if (exit.kind == ConverterExit::Kind::Unknown) {
        return L"\r\nError during conversion\r\nffmpeg's exit status could not be learned !";
    }
    if (exit.kind == ConverterExit::Kind::Signalled) {
        return L"\r\nError during conversion\r\nffmpeg was stopped by signal " +
               std::to_wstring(exit.code) + L" !";
    }
    return L"\r\nError during conversion\r\nffmpeg ended with status " +
           std::to_wstring(exit.code) + L" !";
}

std::wstring CannotReadLog(const std::wstring& reason) {
    return L"\r\nError during conversion\r\nCan not read log file (" + reason + L") !";
}

}  // namespace messages
}  // namespace vexlo
