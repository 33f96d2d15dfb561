#include "world/level_table.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/game_path.h"
#include "platform/xml_attributes.h"
#include "platform/xml_text.h"

LevelRecord levelRecord;  // overwritten by every FindLevel
int ColourCount = 0;      // set by every level start; see ResetColourCount

// A level table larger or deeper than this counts as corrupt (the XML parser has no
// limits of its own); the game's own table is a few tens of kilobytes, three levels deep.
static const size_t MaxLevelTableBytes = 4u << 20;
static const int MaxLevelTableDepth = 100;

static TiXmlDocument* levelTable = nullptr;  // from LoadLevelTable until the next call or FreeLevelTable

void ResetColourCount()
{
    ColourCount = 0;
}

void FreeLevelTable()
{
    delete levelTable;
    levelTable = nullptr;
}

bool LoadLevelTable()
{
    FreeLevelTable();
    std::string text;
    if (!ReadXmlText("Data\\levels.xml", MaxLevelTableBytes, MaxLevelTableDepth, &text)) return false;
    auto* doc = new TiXmlDocument();
    doc->Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    if (doc->Error() || !doc->RootElement()) {
        delete doc;
        return false;
    }
    levelTable = doc;
    return true;
}

// A present number overwrites the field; a missing or malformed one leaves it.
static void ReadInt(const TiXmlElement* e, const char* name, int32_t* field)
{
    ReadIntAttribute(e, name, field);
}

static bool ReadFishGroup(const TiXmlElement* fish, FishGroup* group)
{
    // A slot still holds the group of an earlier lookup: start it afresh so that a
    // missing InBubble or Num means 0, not whatever the earlier level had.
    memset(group, 0, sizeof *group);
    ReadInt(fish, "InBubble", &group->inBubble);
    if (!CopyTextAttribute(fish, "Model", group->modelName, sizeof group->modelName)) return false;
    if (!CopyTextAttribute(fish, "Texture", group->textureName, sizeof group->textureName)) return false;
    ReadInt(fish, "Num", &group->count);
    int32_t percent = 0;
    ReadIntAttribute(fish, "Scale1", &percent);
    group->scale1 = percent * 0.01f;
    if (ReadIntAttribute(fish, "Scale2", &percent) == XmlValue::Read)
        group->scale2 = percent * 0.01f;
    else
        group->scale2 = group->scale1;
    if (group->inBubble == 0) {
        const char* text = fish->Attribute("Bounds");
        int b[6];
        if (!text || sscanf(text, "%d %d %d %d %d %d", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]) != 6)
            return false;
        for (int i = 0; i < 6; i++) group->bounds[i] = static_cast<float>(b[i]);
    }
    return true;
}

static bool ReadLevelElement(const TiXmlElement* level, LevelRecord* record)
{
    record->fishGroupCount = 0;
    for (const TiXmlElement* fish = level->FirstChildElement("FISH"); fish;
         fish = fish->NextSiblingElement("FISH")) {
        if (record->fishGroupCount == MaxFishGroups) return false;
        if (!ReadFishGroup(fish, &record->fishGroups[record->fishGroupCount])) return false;
        record->fishGroupCount++;
    }
    return true;
}

bool FindLevel(int n, LevelRecord* record)
{
    if (n == 0 || !levelTable) return false;
    const TiXmlElement* levels = levelTable->FirstChildElement("LEVELS");
    if (!levels) return false;
    for (const TiXmlElement* e = levels->FirstChildElement("LEVEL"); e; e = e->NextSiblingElement()) {
        const TiXmlNode* first = e->FirstChild();
        if (!first || !first->ToText()) continue;
        // Attributes are taken before the number is compared: a level inherits whatever
        // the elements before it set and it does not.
        bool fileNameFits = CopyTextAttribute(e, "Filename", record->fileName, sizeof record->fileName);
        ReadInt(e, "NumColors", &record->numColors);
        ReadInt(e, "NumBallsInTrain", &record->numBallsInTrain);
        ReadInt(e, "NumNeeds", &record->numNeeds);
        ReadInt(e, "Power", &record->power);
        ReadInt(e, "Acc", &record->acc);
        ReadInt(e, "TrainSpawnPercent", &record->trainSpawnPercent);
        ReadInt(e, "BonusSpawnMs", &record->bonusSpawnMs);
        ReadInt(e, "ThrowSpeed", &record->throwSpeed);
        ReadInt(e, "Env", &record->env);
        if (atoi(first->Value()) != n) continue;
        if (!fileNameFits) return false;
        return ReadLevelElement(e, record);
    }
    return false;
}
