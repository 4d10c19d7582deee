/*
 * Reads and writes per-user values through a QSettings object that each operation opens for itself
 * and drops on return, so no settings object is shared between calls. The forms without a group
 * use the fixed one. Writes and removals are synced before they return rather than left to the
 * event loop. SetFolder changes a process-wide path, so it has to come before the operations meant
 * to use that folder.
 */
#include "Platform/Settings.h"

#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>

#include <limits>

namespace
{
const char* const kOrganisation = "Talvermind Zavu";
const char* const kApplication = "Talvermind Zavu";
const char* const kGroup = "settings";

// Builds the path QSettings looks up: "settings" and "no-shift-hint" give
// "settings/no-shift-hint".
QString key(const std::string& group, const std::string& name)
{
    return QString::fromStdString(group) + QLatin1Char('/') + QString::fromStdString(name);
}

QString key(const std::string& name)
{
    return key(kGroup, name);
}

// QSettings cannot be copied: returned as a temporary, it is built directly in the caller's
// variable.
QSettings openSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(kOrganisation),
                     QString::fromLatin1(kApplication));
}
}

std::optional<std::uint32_t> Settings::ReadValue(const std::string& name)
{
    return ReadValue(kGroup, name);
}

std::optional<std::uint32_t> Settings::ReadValue(const std::string& group, const std::string& name)
{
    QSettings settings = openSettings();
    const QVariant value = settings.value(key(group, name));
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    // Parsed from text, as a settings file may give strings back: " 7 " gives 7, "-1" fails to
    // parse, and 4294967296 parses but is refused as too large.
    const qulonglong number = value.toString().trimmed().toULongLong(&ok);
    if (!ok || number > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(number);
}

std::optional<std::string> Settings::ReadText(const std::string& name)
{
    QSettings settings = openSettings();
    const QVariant value = settings.value(key(name));
    if (!value.isValid())
        return std::nullopt;
    return value.toString().toStdString();
}

bool Settings::WriteValue(const std::string& name, std::uint32_t value)
{
    return WriteValue(kGroup, name, value);
}

bool Settings::WriteValue(const std::string& group, const std::string& name, std::uint32_t value)
{
    QSettings settings = openSettings();
    if (!settings.isWritable())
        return false;
    settings.setValue(key(group, name), static_cast<qulonglong>(value));
    // The write is tried here, so that the status read next includes its failure.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool Settings::IsSetToOne(const std::string& name)
{
    const auto value = ReadValue(name);
    return value && *value == 1;
}

void Settings::RemoveValue(const std::string& name)
{
    RemoveValue(kGroup, name);
}

void Settings::RemoveValue(const std::string& group, const std::string& name)
{
    QSettings settings = openSettings();
    settings.remove(key(group, name));
    settings.sync();
}

std::string Settings::ReadText(const std::string& group, const std::string& name, const std::string& fallback)
{
    QSettings settings = openSettings();
    // Unlike the form without a group, this trims: a stored text of spaces gives the fallback.
    const QString value = settings.value(key(group, name)).toString().trimmed();
    return value.isEmpty() ? fallback : value.toStdString();
}

bool Settings::WriteText(const std::string& group, const std::string& name, const std::string& value)
{
    QSettings settings = openSettings();
    if (!settings.isWritable())
        return false;
    settings.setValue(key(group, name), QString::fromStdString(value));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

void Settings::SetFolder(const std::string& folder)
{
    const QString path = folder.empty()
                             ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                             : QDir(QString::fromStdString(folder)).absolutePath();
    // Reaches only QSettings objects made afterwards, which is enough as openSettings makes a new
    // one each time.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
}
