// The per-user settings file: named player profiles with their options, progress and
// statistics, and the name of the profile used last. The whole file is held in memory
// as one XML document from start-up to exit; the current profile's values are copied
// into the globals below when it is loaded and back into its element when the game saves.
#pragma once

#include <cstddef>

class TiXmlDocument;
class TiXmlElement;

struct VideoSettingsRecord {
    int Width = 800;          // window or display width, pixels
    int Height = 600;         // window or display height, pixels
    bool Fullscreen = false;
};

// All of these hold the built-in defaults until a profile is loaded, then that profile's
// values for the rest of the run (a login loads another profile over them).
extern VideoSettingsRecord VideoSettings;
extern int Score;               // the player's total points, carried from level to level
extern int SoundVol;            // percent, 0..100
extern int MusicVol;            // percent, 0..100
extern int ProfileRand;         // carried in the profile and written back unchanged
extern int ProfileLock;         // carried in the profile and written back unchanged
extern int ProfileLevel;        // the player's Level: how far the map has been opened
extern int Difficulty;
extern int Lifes;
extern int TotalTimePlaying;    // statistics
extern int BallsShoot;
extern int BallsKilled;
extern int BonusesCollect;

// The current profile's name (63 bytes at most; longer names are cut, never inside a
// UTF-8 character).
extern char CurrentProfileName[64];
// Where the settings file is read and written: the user's data folder +
// "Korvath/Vemra/Settings.xml", or "Data\\settings.xml" in the install folder when the
// user has no data folder.
extern char SettingsPath[260];
// The parsed file; null when none could be loaded. Lives until exit.
extern TiXmlDocument* SettingsDocument;

// Called with true after a profile's score has been loaded, so that the rank follows it
// without any fanfare. Null until the ranks are hooked up.
extern void (*RankRecomputeHook)(bool silent);

// Settings files larger than this, or nested deeper than MaxSettingsDepth, count as
// corrupt: the XML parser has no limits of its own.
constexpr size_t MaxSettingsBytes = 1u << 20;
constexpr int MaxSettingsDepth = 100;

// Back to the start of the run: no document, the built-in values, "default" as the
// current profile and the install folder's file as the path. The hook stays.
void ResetSettings();
// Finds, creates from the template "Data\\Settings.xml" if needed, and parses the user's
// settings file, and takes CurrentProfileName from it. False (no document) when the
// folder cannot be made or the file or template cannot be read or written.
bool LoadSettingsFile();
// The profile whose name equals name ignoring case, or null.
TiXmlElement* FindProfile(const char* name);
// Copies the profile's stored values into the globals; nothing for null.
void LoadProfile(TiXmlElement* profile);
// Copies the globals and CurrentProfileName into the document; nothing for null.
void SaveProfile(TiXmlElement* profile);
// Writes the whole document to SettingsPath, replacing the old file only once the new
// one is safely on disk. False when there is no document or anything fails; the old
// file is then unchanged.
bool SaveSettingsFile();
// Appends a copy of the "default" profile named name; null when there is no "default".
TiXmlElement* CreateProfile(const char* name);
// The Profile after / before this one among its siblings, wrapping round; null if none.
TiXmlElement* NextProfile(TiXmlElement* profile);
TiXmlElement* PreviousProfile(TiXmlElement* profile);
// The login window's profile arrows: one step from the current profile, a second one
// past "default"; the profile reached becomes CurrentProfileName (not loaded). Null and
// no change when only "default" is reachable.
TiXmlElement* CycleProfile(bool forward);
// The name a profile element carries (its first child's text), or null.
const char* ProfileName(TiXmlElement* profile);
