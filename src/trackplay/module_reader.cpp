// Reads an extended module into a Module. Every read is bounded by the file
// (ModuleFile refuses a read past its end), every count is checked before it
// sizes an allocation, and a refusal releases everything read so far.
// Damage that players commonly accept is corrected instead of refused.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "trackplay/module.hpp"
#include "trackplay/module_file.hpp"
#include "trackplay/sequencer.hpp"

Sample SilentSample{};
Instrument EmptyInstrument{};

namespace {

constexpr char Signature[] = "Extended Module: ";
constexpr uint32_t SignatureLength = 17;
constexpr int64_t HeaderSizeOffset = 60;
constexpr uint32_t HeaderBytes = 276;       // size field, eight words, order table
constexpr uint32_t PatternHeaderBytes = 9;  // taken as 9 whatever the file says
constexpr uint32_t InstrumentHeadBytes = 29;   // size, name, type, sample count
constexpr uint32_t InstrumentBodyBytes = 212;  // the rest, present only with samples
constexpr uint32_t SampleHeaderBytes = 40;
constexpr int32_t MaxChannels = 32;  // the sequencer's channel slots
constexpr uint32_t MaxSongLength = 256;
constexpr uint32_t MaxPatterns = 256;
constexpr uint32_t MaxInstruments = 128;
constexpr int32_t EmptyPatternRows = 64;

ModuleRefusal lastRefusal = ModuleLoaded;

uint16_t Word(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

uint32_t DoubleWord(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Zero-filled, and none when the size does not fit this machine.
void* Zeroed(uint64_t count, uint64_t size) {
  if (count == 0 || size == 0) return nullptr;
  if (count > SIZE_MAX / size) return nullptr;
  return std::calloc(static_cast<size_t>(count), static_cast<size_t>(size));
}

// Marks the refusal and gives false, so a failing step reads `return Refuse(...)`.
bool Refuse(ModuleRefusal why) {
  lastRefusal = why;
  return false;
}

bool ReadHeader(ModuleFile* file, Module* module, uint32_t* patternCount) {
  char signature[SignatureLength] = {};
  if (SeekModuleFile(file, 0, SeekFromStart) != 0 || !ReadModuleFile(file, signature, SignatureLength) ||
      std::memcmp(signature, Signature, SignatureLength) != 0) {
    return Refuse(NotExtendedModule);
  }
  module->tickRoutine = TickModule;
  module->initialGlobalVolume = 64;

  uint8_t header[HeaderBytes] = {};
  if (SeekModuleFile(file, HeaderSizeOffset, SeekFromStart) < 0 || !ReadModuleFile(file, header, HeaderBytes)) {
    return Refuse(ModuleTruncated);
  }
  uint32_t headerSize = DoubleWord(header);
  uint32_t songLength = Word(header + 4);
  uint32_t restartPosition = Word(header + 6);
  uint32_t channels = Word(header + 8);
  *patternCount = Word(header + 10);
  uint32_t instruments = Word(header + 12);

  if (channels == 0 || channels > MaxChannels) return Refuse(BadChannelCount);
  if (songLength > MaxSongLength) return Refuse(SongTooLong);
  if (*patternCount > MaxPatterns) return Refuse(TooManyPatterns);
  if (instruments > MaxInstruments) return Refuse(TooManyInstruments);
  // Players start such a song over from its beginning.
  if (restartPosition >= songLength) restartPosition = 0;

  module->songLength = static_cast<int16_t>(songLength);
  module->restartPosition = static_cast<int16_t>(restartPosition);
  module->channelCount = static_cast<int16_t>(channels);
  module->instrumentCount = static_cast<int16_t>(instruments);
  module->flags = Word(header + 14);
  module->defaultSpeed = static_cast<int16_t>(Word(header + 16));
  module->defaultBpm = static_cast<int16_t>(Word(header + 18));
  std::memcpy(module->orderTable, header + 20, sizeof module->orderTable);

  if (SeekModuleFile(file, HeaderSizeOffset + headerSize, SeekFromStart) < 0) return Refuse(ModuleTruncated);
  return true;
}

// Unpacks as many cells as the packed bytes hold; a cell cut off by their
// end stays empty, and so does the rest of the pattern. Gives the bytes used.
uint32_t UnpackCells(const uint8_t* packed, uint32_t size, PatternCell* cells, uint32_t cellCount) {
  uint32_t at = 0;
  for (uint32_t i = 0; i < cellCount && at < size; ++i) {
    uint8_t first = packed[at++];
    uint8_t fields[5] = {};
    if (first & 0x80) {
      for (int bit = 0; bit < 5; ++bit) {
        if (!(first & (1 << bit))) continue;
        if (at >= size) return size;
        fields[bit] = packed[at++];
      }
    } else {
      if (size - at < 4) return size;
      fields[0] = first;
      std::memcpy(fields + 1, packed + at, 4);
      at += 4;
    }
    PatternCell& cell = cells[i];
    cell.note = fields[0] == 97 ? KeyOffNote : fields[0];
    cell.instrument = fields[1] > 128 ? 0 : fields[1];
    cell.volume = fields[2];
    cell.effectType = fields[3];
    cell.effectParameter = fields[4];
  }
  return at;
}

bool ReadPattern(ModuleFile* file, const Module* module, Pattern* pattern) {
  uint8_t header[PatternHeaderBytes] = {};
  if (!ReadModuleFile(file, header, PatternHeaderBytes)) return Refuse(ModuleTruncated);
  uint32_t rows = Word(header + 5);
  uint32_t packedSize = Word(header + 7);
  uint32_t channels = static_cast<uint32_t>(module->channelCount);

  // A pattern without rows plays as 64 empty ones, as in other players.
  bool noRows = rows == 0;
  pattern->rows = noRows ? EmptyPatternRows : static_cast<int32_t>(rows);
  pattern->cells = static_cast<PatternCell*>(Zeroed(static_cast<uint64_t>(pattern->rows) * channels, sizeof(PatternCell)));
  if (pattern->cells == nullptr) return Refuse(ModuleTooLarge);
  if (packedSize == 0 || noRows) return true;

  std::vector<uint8_t> packed(packedSize);
  if (!ReadModuleFile(file, packed.data(), packedSize)) return Refuse(ModuleTruncated);
  uint32_t used = UnpackCells(packed.data(), packedSize, pattern->cells, rows * channels);
  // The next pattern starts where the cells ended, not where the packed
  // size says: that is how the format has always been read here.
  if (used < packedSize && SeekModuleFile(file, -static_cast<int64_t>(packedSize - used), SeekFromCurrent) < 0) {
    return Refuse(ModuleTruncated);
  }
  return true;
}

void ReadEnvelope(const uint8_t* points, EnvelopePoint* envelope) {
  for (int32_t i = 0; i < MaxEnvelopePoints; ++i) {
    envelope[i].x = Word(points + 4 * i);
    envelope[i].y = Word(points + 4 * i + 2);
  }
}

// More points than fit become 12; fewer than 2 switch the envelope off; a
// sustain or loop point that is not there switches that feature off.
void CorrectEnvelope(uint8_t* count, uint8_t* type, uint8_t sustain, uint8_t loopStart, uint8_t loopEnd) {
  if (*count > MaxEnvelopePoints) *count = MaxEnvelopePoints;
  if (*count < 2) *type = 0;
  if (sustain >= *count) *type &= static_cast<uint8_t>(~EnvelopeSustain);
  if (loopStart >= *count || loopEnd >= *count) *type &= static_cast<uint8_t>(~EnvelopeLoop);
}

// The sample headers' fields, bytes turned into sample values.
void ReadSampleHeader(const uint8_t* header, Sample* sample) {
  uint32_t length = DoubleWord(header);
  uint32_t loopStart = DoubleWord(header + 4);
  uint32_t loopLength = DoubleWord(header + 8);
  sample->volume = header[12];
  sample->finetune = static_cast<int8_t>(header[13]);
  uint8_t type = header[14];
  sample->panning = header[15];
  sample->relativeNote = static_cast<int8_t>(header[16]);

  sample->loopType = NoLoop;
  sample->bits = 8;
  if (type & 1) sample->loopType = ForwardLoop;
  if (type & 2) sample->loopType = PingPongLoop;
  if (type & 16) sample->bits = 16;

  if (sample->loopType == NoLoop) {
    loopStart = 0;
    loopLength = length;
  }
  if (sample->bits == 16) {
    length >>= 1;
    loopStart >>= 1;
    loopLength >>= 1;
  }
  // A loop reaching past the data is cut at its end; one left empty below
  // becomes a one-shot sample.
  if (loopStart > length) loopStart = length;
  if (loopLength > length - loopStart) loopLength = length - loopStart;
  if (loopLength == 0) {
    loopStart = 0;
    loopLength = length;
    sample->loopType = NoLoop;
  }
  sample->length = length;
  sample->loopStart = loopStart;
  sample->loopLength = loopLength;
}

uint64_t SampleFileBytes(const Sample* sample) { return static_cast<uint64_t>(sample->bits) * sample->length / 8; }

// Reads the sample's bytes into its data and makes them 16-bit values:
// widened, delta-decoded, and with one value past the loop end for the
// interpolating mixer.
bool ReadSampleData(ModuleFile* file, Sample* sample) {
  if (sample->length == 0) return true;
  uint32_t bytes = static_cast<uint32_t>(SampleFileBytes(sample));
  auto* raw = reinterpret_cast<uint8_t*>(sample->data);
  if (!ReadModuleFile(file, raw, bytes)) return Refuse(SampleDataPastEnd);

  int16_t* data = sample->data;
  if (sample->bits == 8) {
    // Backwards, so no byte is overwritten before it is widened.
    for (uint32_t i = sample->length; i-- > 0;) data[i] = static_cast<int16_t>(static_cast<int8_t>(raw[i]) * 256);
    sample->bits = 16;
  } else {
    for (uint32_t i = 0; i < sample->length; ++i) data[i] = static_cast<int16_t>(raw[2 * i] | raw[2 * i + 1] << 8);
  }
  uint16_t value = 0;
  for (uint32_t i = 0; i < sample->length; ++i) {
    value = static_cast<uint16_t>(value + static_cast<uint16_t>(data[i]));
    data[i] = static_cast<int16_t>(value);
  }
  uint32_t loopEnd = sample->loopStart + sample->loopLength;
  if (sample->loopType == ForwardLoop) data[loopEnd] = data[sample->loopStart];
  if (sample->loopType == PingPongLoop) data[loopEnd] = data[loopEnd - 1];
  return true;
}

bool ReadSamples(ModuleFile* file, Instrument* instrument, uint32_t count) {
  uint8_t headers[MaxSamplesPerInstrument * SampleHeaderBytes] = {};
  if (!ReadModuleFile(file, headers, count * SampleHeaderBytes)) return Refuse(ModuleTruncated);

  Sample parsed[MaxSamplesPerInstrument] = {};
  uint64_t dataBytes = 0;
  for (uint32_t i = 0; i < count; ++i) {
    ReadSampleHeader(headers + i * SampleHeaderBytes, &parsed[i]);
    dataBytes += SampleFileBytes(&parsed[i]);
  }
  // Checked before anything is allocated for them, so a lying length costs nothing.
  if (dataBytes > ModuleFileBytesLeft(file)) return Refuse(SampleDataPastEnd);

  for (uint32_t i = 0; i < count; ++i) {
    auto* sample = static_cast<Sample*>(Zeroed(1, sizeof(Sample)));
    if (sample == nullptr) return Refuse(ModuleTooLarge);
    *sample = parsed[i];
    instrument->samples[i] = sample;
    instrument->sampleCount = static_cast<int32_t>(i + 1);
    if (sample->length > 0) {
      sample->data = static_cast<int16_t*>(Zeroed(static_cast<uint64_t>(sample->length) + SpareSampleValues, sizeof(int16_t)));
      if (sample->data == nullptr) return Refuse(ModuleTooLarge);
    }
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (!ReadSampleData(file, instrument->samples[i])) return false;
  }
  return true;
}

bool ReadInstrument(ModuleFile* file, Instrument* instrument) {
  int64_t start = TellModuleFile(file);
  uint8_t header[InstrumentHeadBytes + InstrumentBodyBytes] = {};
  if (!ReadModuleFile(file, header, InstrumentHeadBytes)) return Refuse(ModuleTruncated);
  uint32_t headerSize = DoubleWord(header);
  uint32_t sampleCount = Word(header + 27);
  if (sampleCount > MaxSamplesPerInstrument) return Refuse(TooManySamples);

  if (sampleCount > 0) {
    if (!ReadModuleFile(file, header + InstrumentHeadBytes, InstrumentBodyBytes)) return Refuse(ModuleTruncated);
    std::memcpy(instrument->noteSample, header + 33, sizeof instrument->noteSample);
    ReadEnvelope(header + 129, instrument->volumePoints);
    ReadEnvelope(header + 177, instrument->panningPoints);
    instrument->volumePointCount = header[225];
    instrument->panningPointCount = header[226];
    instrument->volumeSustain = header[227];
    instrument->volumeLoopStart = header[228];
    instrument->volumeLoopEnd = header[229];
    instrument->panningSustain = header[230];
    instrument->panningLoopStart = header[231];
    instrument->panningLoopEnd = header[232];
    instrument->volumeType = header[233];
    instrument->panningType = header[234];
    instrument->vibratoType = header[235];
    instrument->vibratoSweep = header[236];
    instrument->vibratoDepth = header[237];
    instrument->vibratoRate = header[238];
    instrument->fadeout = static_cast<uint16_t>(2 * Word(header + 239));
    CorrectEnvelope(&instrument->volumePointCount, &instrument->volumeType, instrument->volumeSustain,
                    instrument->volumeLoopStart, instrument->volumeLoopEnd);
    CorrectEnvelope(&instrument->panningPointCount, &instrument->panningType, instrument->panningSustain,
                    instrument->panningLoopStart, instrument->panningLoopEnd);
  }

  // The sample headers (or the next instrument) start headerSize bytes in;
  // that may not lead back into what was just read, nor out of the file.
  if (start + headerSize < TellModuleFile(file) || SeekModuleFile(file, start + headerSize, SeekFromStart) < 0) {
    return Refuse(BadInstrumentHeaderSize);
  }
  if (sampleCount > 0 && !ReadSamples(file, instrument, sampleCount)) return false;
  for (int32_t i = instrument->sampleCount; i < MaxSamplesPerInstrument; ++i) instrument->samples[i] = &SilentSample;
  return true;
}

bool ReadModule(ModuleFile* file, Module* module) {
  uint32_t patternCount = 0;
  if (!ReadHeader(file, module, &patternCount)) return false;

  int32_t highest = -1;
  for (int32_t i = 0; i < module->songLength; ++i) {
    if (module->orderTable[i] > highest) highest = module->orderTable[i];
  }
  module->referencedPatterns = highest + 1;
  module->patternSlots = static_cast<int32_t>(patternCount) > module->referencedPatterns
                             ? static_cast<int32_t>(patternCount)
                             : module->referencedPatterns;
  if (module->patternSlots > 0) {
    module->patterns = static_cast<Pattern*>(Zeroed(static_cast<uint64_t>(module->patternSlots), sizeof(Pattern)));
    if (module->patterns == nullptr) return Refuse(ModuleTooLarge);
  }
  for (uint32_t i = 0; i < patternCount; ++i) {
    if (!ReadPattern(file, module, &module->patterns[i])) return false;
  }
  for (int32_t i = static_cast<int32_t>(patternCount); i < module->patternSlots; ++i) {
    Pattern& pattern = module->patterns[i];
    pattern.rows = EmptyPatternRows;
    pattern.cells = static_cast<PatternCell*>(
        Zeroed(static_cast<uint64_t>(EmptyPatternRows) * static_cast<uint64_t>(module->channelCount), sizeof(PatternCell)));
    if (pattern.cells == nullptr) return Refuse(ModuleTooLarge);
  }

  if (module->instrumentCount > 0) {
    module->instruments =
        static_cast<Instrument*>(Zeroed(static_cast<uint64_t>(module->instrumentCount), sizeof(Instrument)));
    if (module->instruments == nullptr) return Refuse(ModuleTooLarge);
  }
  for (int32_t i = 0; i < module->instrumentCount; ++i) {
    if (!ReadInstrument(file, &module->instruments[i])) return false;
  }
  return true;
}

}  // namespace

ModuleRefusal LastModuleRefusal() { return lastRefusal; }

Module* LoadModule(const char* name) {
  lastRefusal = ModuleLoaded;
  ModuleFile* file = OpenModuleFile(name);
  if (file == nullptr) {
    lastRefusal = CannotOpenModule;
    return nullptr;
  }
  auto* module = static_cast<Module*>(Zeroed(1, sizeof(Module)));
  bool read = module != nullptr ? ReadModule(file, module) : Refuse(ModuleTooLarge);
  CloseModuleFile(file);
  if (!read) {
    FreeModule(module);
    return nullptr;
  }
  return module;
}

bool FreeModule(Module* module) {
  if (module == nullptr) return false;
  if (module->instruments != nullptr) {
    for (int32_t i = 0; i < module->instrumentCount; ++i) {
      Instrument& instrument = module->instruments[i];
      for (int32_t s = 0; s < instrument.sampleCount; ++s) {
        Sample* sample = instrument.samples[s];
        if (sample == nullptr || sample == &SilentSample) continue;
        std::free(sample->data);
        std::free(sample);
      }
    }
    std::free(module->instruments);
  }
  if (module->patterns != nullptr) {
    for (int32_t i = 0; i < module->patternSlots; ++i) std::free(module->patterns[i].cells);
    std::free(module->patterns);
  }
  std::free(module);
  return true;
}
