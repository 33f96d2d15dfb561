#include "profile/settings.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/atomic_file.h"
#include "platform/game_path.h"
#include "platform/plain_text.h"
#include "platform/user_folders.h"
#include "platform/xml_attributes.h"
#include "platform/xml_text.h"

// Profile lifetime: defaults until a profile is loaded, then the loaded profile's values
// until the next load; ResetSettings gives the defaults back.
VideoSettingsRecord VideoSettings;
int Score = 0;
int SoundVol = 100;
int MusicVol = 100;
int ProfileRand = 0;
int ProfileLock = 0;
int ProfileLevel = 0;
int Difficulty = 1;
int Lifes = 3;
int TotalTimePlaying = 0;
int BallsShoot = 0;
int BallsKilled = 0;
int BonusesCollect = 0;

// Whole run: the file, where it lives and which profile is current.
char CurrentProfileName[64] = "default";  // set by LoadSettingsFile, logins and cycling
char SettingsPath[260] = "Data\\settings.xml";
TiXmlDocument* SettingsDocument = nullptr;  // replaced only by LoadSettingsFile
void (*RankRecomputeHook)(bool silent) = nullptr;  // set by start-up


// A name longer than the field is cut, never inside a UTF-8 character: the part left
// would be saved with the markup after it taken into the character, and the file would
// no longer load.
static void SetCurrentProfileName(const char* name)
{
    if (CopyText(CurrentProfileName, sizeof CurrentProfileName, name)) return;
    CurrentProfileName[WholeXmlCharacters(CurrentProfileName, strlen(CurrentProfileName))] = 0;
}

static void DiscardDocument()
{
    delete SettingsDocument;
    SettingsDocument = nullptr;
}

void ResetSettings()
{
    DiscardDocument();
    CopyText(CurrentProfileName, sizeof CurrentProfileName, "default");
    CopyText(SettingsPath, sizeof SettingsPath, "Data\\settings.xml");
    VideoSettings = VideoSettingsRecord{};
    Score = 0;
    SoundVol = MusicVol = 100;
    ProfileRand = ProfileLock = ProfileLevel = 0;
    Difficulty = 1;
    Lifes = 3;
    TotalTimePlaying = BallsShoot = BallsKilled = BonusesCollect = 0;
}

// The text an element starts with: the Settings root names the last profile used this
// way, and every Profile its own name. Null when it starts with anything else or is empty.
static const char* LeadingText(TiXmlElement* element)
{
    if (!element) return nullptr;
    TiXmlNode* first = element->FirstChild();
    if (!first || !first->ToText() || !first->Value()[0]) return nullptr;
    return first->Value();
}

// Reads and parses a settings document (a game path or a real one). Null when the file
// is missing, too large, too deep, not XML, or has no Settings root element.
static TiXmlDocument* ReadSettingsDocument(const char* path)
{
    std::string text;
    if (!ReadXmlText(path, MaxSettingsBytes, MaxSettingsDepth, &text)) return nullptr;
    TiXmlDocument* doc = new TiXmlDocument();
    doc->Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    TiXmlElement* root = doc->RootElement();
    if (doc->Error() || !root || strcmp(root->Value(), "Settings") != 0) {
        delete doc;
        return nullptr;
    }
    return doc;
}

bool LoadSettingsFile()
{
    char folder[260];
    if (GetUserDataFolder(folder, sizeof folder)) {
        if (!AppendPath(folder, sizeof folder, "Korvath/Vemra")) return false;
        if (!FolderExists(folder) && !CreateFolderWithParents(folder)) return false;
        char file[260];
        CopyText(file, sizeof file, folder);
        if (!AppendPath(file, sizeof file, "Settings.xml")) return false;
        CopyText(SettingsPath, sizeof SettingsPath, file);
        if (!PathExists(SettingsPath)) {
            DiscardDocument();
            SettingsDocument = ReadSettingsDocument("Data\\Settings.xml");
            if (!SettingsDocument) return false;
            if (!SaveSettingsFile()) {
                DiscardDocument();
                return false;
            }
        }
    }
    DiscardDocument();
    SettingsDocument = ReadSettingsDocument(SettingsPath);
    if (!SettingsDocument) return false;
    const char* last = LeadingText(SettingsDocument->FirstChildElement("Settings"));
    SetCurrentProfileName(last ? last : "default");
    return true;
}

const char* ProfileName(TiXmlElement* profile)
{
    return LeadingText(profile);
}

TiXmlElement* FindProfile(const char* name)
{
    if (!SettingsDocument || !name) return nullptr;
    TiXmlElement* settings = SettingsDocument->FirstChildElement("Settings");
    if (!settings) return nullptr;
    for (TiXmlElement* e = settings->FirstChildElement("Profile"); e; e = e->NextSiblingElement()) {
        const char* n = ProfileName(e);
        if (n && SameTextIgnoringCase(n, name)) return e;
    }
    return nullptr;
}

// A missing, unparsable or out-of-range value leaves *value alone.
static void ReadInt(TiXmlElement* element, const char* name, int* value)
{
    ReadIntAttribute(element, name, value);
}

void LoadProfile(TiXmlElement* profile)
{
    if (!profile) return;
    if (TiXmlElement* options = profile->FirstChildElement("Options")) {
        if (const char* fs = options->Attribute("Fullscreen")) VideoSettings.Fullscreen = SameTextIgnoringCase(fs, "true");
        ReadInt(options, "Width", &VideoSettings.Width);
        ReadInt(options, "Height", &VideoSettings.Height);
        ReadInt(options, "SoundVol", &SoundVol);
        ReadInt(options, "MusicVol", &MusicVol);
    }
    if (TiXmlElement* game = profile->FirstChildElement("GameData")) {
        ReadInt(game, "Scores", &Score);
        if (RankRecomputeHook) RankRecomputeHook(true);
        ReadInt(game, "Rand", &ProfileRand);
        ReadInt(game, "Lock", &ProfileLock);
        ReadInt(game, "Level", &ProfileLevel);
        ReadInt(game, "Difficulty", &Difficulty);
        ReadInt(game, "Lifes", &Lifes);
    }
    if (TiXmlElement* stats = profile->FirstChildElement("Stats")) {
        ReadInt(stats, "TotalTimePlaying", &TotalTimePlaying);
        ReadInt(stats, "BallsShoot", &BallsShoot);
        ReadInt(stats, "BallsKilled", &BallsKilled);
        ReadInt(stats, "BonusesCollect", &BonusesCollect);
    }
}

void SaveProfile(TiXmlElement* profile)
{
    if (!profile || !SettingsDocument) return;
    if (TiXmlElement* settings = SettingsDocument->FirstChildElement("Settings"))
        if (TiXmlNode* first = settings->FirstChild())
            if (first->ToText()) first->SetValue(CurrentProfileName);
    if (TiXmlElement* options = profile->FirstChildElement("Options")) {
        options->SetAttribute("Width", VideoSettings.Width);
        options->SetAttribute("Height", VideoSettings.Height);
        options->SetAttribute("Fullscreen", VideoSettings.Fullscreen ? "true" : "false");
        options->SetAttribute("SoundVol", SoundVol);
        options->SetAttribute("MusicVol", MusicVol);
    }
    if (TiXmlElement* game = profile->FirstChildElement("GameData")) {
        game->SetAttribute("Scores", Score);
        game->SetAttribute("Rand", ProfileRand);
        game->SetAttribute("Lock", ProfileLock);
        game->SetAttribute("Level", ProfileLevel);
        game->SetAttribute("Difficulty", Difficulty);
        game->SetAttribute("Lifes", Lifes);
    }
    if (TiXmlElement* stats = profile->FirstChildElement("Stats")) {
        stats->SetAttribute("TotalTimePlaying", TotalTimePlaying);
        stats->SetAttribute("BallsShoot", BallsShoot);
        stats->SetAttribute("BallsKilled", BallsKilled);
        stats->SetAttribute("BonusesCollect", BonusesCollect);
    }
}

// The XML library reads a declaration's values with their entities decoded but prints
// them between double quotes as they are: a quote (read from "&quot;") would end the
// value early and an ampersand (from "&amp;") would start an entity when the file is
// read again, possibly one that does not parse. Both are dropped before a save.
static void MendDeclarations(TiXmlNode* node)
{
    for (TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        if (TiXmlDeclaration* declaration = child->ToDeclaration()) {
            auto unquoted = [](const char* value) {
                std::string text(value ? value : "");
                text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '"' || c == '&'; }),
                           text.end());
                return text;
            };
            std::string version = unquoted(declaration->Version());
            std::string encoding = unquoted(declaration->Encoding());
            std::string standalone = unquoted(declaration->Standalone());
            *declaration = TiXmlDeclaration(version.c_str(), encoding.c_str(), standalone.c_str());
        }
        MendDeclarations(child);
    }
}

bool SaveSettingsFile()
{
    if (!SettingsDocument) return false;
    char real[4096];
    if (!ResolveGamePath(SettingsPath, real, sizeof real)) return false;
    // Temporaries of saves that were killed before they finished.
    RemoveStaleAtomicFiles(real);
    MendDeclarations(SettingsDocument);
    AtomicFile file;
    if (!BeginAtomicFile(&file, real)) return false;
    // The XML library's own printing: the byte-order mark when the file had one, then
    // every top-level node followed by a newline.
    if (!SettingsDocument->SaveFile(file.file) || fflush(file.file) != 0) {
        AbandonAtomicFile(&file);
        return false;
    }
    // A save never writes what the next start could not read: the old file stays then.
    TiXmlDocument* check = ReadSettingsDocument(file.tempPath);
    if (!check) {
        AbandonAtomicFile(&file);
        return false;
    }
    delete check;
    return CommitAtomicFile(&file);
}

TiXmlElement* CreateProfile(const char* name)
{
    TiXmlElement* original = FindProfile("default");
    if (!original || !name) return nullptr;
    TiXmlElement* settings = SettingsDocument->FirstChildElement("Settings");
    TiXmlNode* copy = original->Clone();
    if (!copy) return nullptr;
    if (TiXmlNode* first = copy->FirstChild()) first->SetValue(name);
    TiXmlNode* added = settings->LinkEndChild(copy);
    return added ? added->ToElement() : nullptr;
}

TiXmlElement* NextProfile(TiXmlElement* profile)
{
    if (!profile) return nullptr;
    if (TiXmlElement* next = profile->NextSiblingElement("Profile")) return next;
    TiXmlNode* parent = profile->Parent();
    return parent ? parent->FirstChildElement("Profile") : nullptr;
}

static TiXmlElement* PreviousElementNamed(TiXmlNode* node, const char* name)
{
    for (TiXmlNode* n = node; n; n = n->PreviousSibling(name))
        if (n != node && n->ToElement()) return n->ToElement();
    return nullptr;
}

TiXmlElement* PreviousProfile(TiXmlElement* profile)
{
    if (!profile) return nullptr;
    if (TiXmlElement* previous = PreviousElementNamed(profile, "Profile")) return previous;
    TiXmlNode* parent = profile->Parent();
    if (!parent) return nullptr;
    TiXmlNode* last = parent->LastChild("Profile");
    if (last && !last->ToElement()) last = PreviousElementNamed(last, "Profile");
    return last ? last->ToElement() : nullptr;
}

static bool IsDefaultProfile(TiXmlElement* profile)
{
    const char* name = ProfileName(profile);
    return name && SameTextIgnoringCase(name, "default");
}

TiXmlElement* CycleProfile(bool forward)
{
    TiXmlElement* start = FindProfile(CurrentProfileName);
    TiXmlElement* reached = forward ? NextProfile(start) : PreviousProfile(start);
    if (IsDefaultProfile(reached)) reached = forward ? NextProfile(reached) : PreviousProfile(reached);
    if (!reached || IsDefaultProfile(reached)) return nullptr;
    const char* name = ProfileName(reached);
    if (!name) return nullptr;
    SetCurrentProfileName(name);
    return reached;
}
