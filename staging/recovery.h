#pragma once
// Bringing back under a manifest what an interrupted run, a crash or a
// damaged file left outside one. Nothing here deletes a staged file: every
// file found in a batch's staging folder ends up listed in its manifest.
//
// - A journal that no running process holds (batchesDir\<id>.journal, see
//   batch_journal.h): each planned entry whose staged file exists is added
//   to the batch's manifest (created when missing); then the journal goes.
// - A staging folder that holds files but has neither manifest nor
//   journal: a manifest is made for it.
// - A manifest that does not read: its sound entries are kept, one whose
//   size was refused takes the size on the disk, and the file is set aside
//   as "<id>.json.bad" before the manifest is written anew.
// In each case a numbered file of the folder that no entry names is listed
// too, with the original place recoveredOrigFor(id, name): a restore then
// puts it into the data folder's "recovered" folder rather than dropping it.
#include <string>

#include "staging/manifest.h"

namespace ravel {

// Interrupted runs and manifest-less staging folders, once per call.
void recoverBatches();

// The damaged manifest `read` of batch `id`, recovered; the new read when
// it could be written, else `read` as it was.
ManifestRead recoverDamagedBatch(const std::wstring& id, ManifestRead read);

// dataDir\recovered, and the place in it of a file found in batch `id`'s
// folder under `name`: dataDir\recovered\<id>\<name>.
std::wstring recoveredRoot();
std::wstring recoveredOrigFor(std::wstring_view id, std::wstring_view name);

}  // namespace ravel
