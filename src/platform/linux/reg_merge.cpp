#include "platform/linux/reg_merge.h"

#include <map>
#include <string>
#include <vector>

namespace velmorant {
namespace {

// One document's keys and values by folded path and name.
class KeyIndex {
 public:
  using Values = std::map<std::u16string, const RegValue*>;

  explicit KeyIndex(const RegDocument& document) : keys_(document.Keys()) {
    // Entries point into keys_, which is not changed after this.
    for (const RegKey& key : keys_) {
      Entry& entry = by_path_[FoldCase(key.path)];
      entry.key = &key;
      entry.path = &key.path;
      for (const RegValue& value : key.values) entry.values[FoldCase(value.name)] = &value;
    }
  }

  KeyIndex(const KeyIndex&) = delete;
  KeyIndex& operator=(const KeyIndex&) = delete;

  struct Entry {
    const RegKey* key = nullptr;  // its values in their order
    const std::u16string* path = nullptr;
    Values values;
  };

  const Entry* Find(const std::u16string& folded_path) const {
    const auto found = by_path_.find(folded_path);
    return found == by_path_.end() ? nullptr : &found->second;
  }
  const std::map<std::u16string, Entry>& Entries() const { return by_path_; }

  // The key and every key below it, as (folded path, entry).
  std::vector<std::pair<const std::u16string*, const Entry*>> Subtree(
      const std::u16string& folded_path) const {
    std::vector<std::pair<const std::u16string*, const Entry*>> tree;
    const std::u16string below = folded_path + u'\\';
    for (auto it = by_path_.lower_bound(folded_path); it != by_path_.end(); ++it) {
      if (it->first != folded_path && !it->first.starts_with(below)) break;
      tree.emplace_back(&it->first, &it->second);
    }
    return tree;
  }

 private:
  std::vector<RegKey> keys_;
  std::map<std::u16string, Entry> by_path_;
};

const RegData* DataOf(const KeyIndex::Entry* key, const std::u16string& folded_name) {
  if (key == nullptr) return nullptr;
  const auto found = key->values.find(folded_name);
  return found == key->values.end() ? nullptr : &found->second->data;
}

bool SameData(const RegData* a, const RegData* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return *a == *b;
}

bool SameValues(const KeyIndex::Values& a, const KeyIndex::Values& b) {
  if (a.size() != b.size()) return false;
  for (const auto& [name, value] : a) {
    const auto found = b.find(name);
    if (found == b.end() || !(value->data == found->second->data)) return false;
  }
  return true;
}

bool SameSubtree(const KeyIndex& a, const KeyIndex& b, const std::u16string& folded_path) {
  const auto tree_a = a.Subtree(folded_path);
  const auto tree_b = b.Subtree(folded_path);
  if (tree_a.size() != tree_b.size()) return false;
  for (std::size_t i = 0; i < tree_a.size(); ++i) {
    if (*tree_a[i].first != *tree_b[i].first ||
        !SameValues(tree_a[i].second->values, tree_b[i].second->values)) {
      return false;
    }
  }
  return true;
}

}  // namespace

RegMerge MergeRegDocuments(const RegDocument& base, const RegDocument& ours,
                           const RegDocument& theirs) {
  RegMerge merge{theirs, 0};
  const KeyIndex base_keys(base);
  const KeyIndex our_keys(ours);
  const KeyIndex their_keys(theirs);

  const auto deleted_by_us = [&](const std::u16string& path) {
    return base_keys.Find(path) != nullptr && our_keys.Find(path) == nullptr;
  };
  // Below a key that goes as a whole, its subkeys are that key's business.
  const auto below_deleted = [&](std::u16string path) {
    for (std::size_t cut; (cut = path.rfind(u'\\')) != std::u16string::npos;) {
      path.resize(cut);
      if (deleted_by_us(path)) return true;
    }
    return false;
  };

  // Keys the program deleted go only if nobody changed anything in them since.
  for (const auto& [path, key] : base_keys.Entries()) {
    if (!deleted_by_us(path) || below_deleted(path)) continue;
    if (SameSubtree(base_keys, their_keys, path)) {
      merge.document.DeleteKey(*key.path);
    } else if (!their_keys.Subtree(path).empty()) {
      ++merge.conflicts;
    }
  }

  for (const auto& [path, key] : our_keys.Entries()) {
    const KeyIndex::Entry* base_key = base_keys.Find(path);
    const KeyIndex::Entry* their_key = their_keys.Find(path);
    if (base_key != nullptr && their_key == nullptr) {
      // Deleted by another program: gone, unless this program changed it
      // since; then it comes back whole, since a key with only the changed
      // values would read as one that lost the rest.
      if (SameValues(key.values, base_key->values)) continue;
      merge.document.AddKey(*key.path);
      for (const RegValue& value : key.key->values) {
        merge.document.Set(*key.path, value.name, value.data);
      }
      continue;
    }
    if (their_key == nullptr) merge.document.AddKey(*key.path);

    // In the program's order, so that what it adds lands as it wrote it;
    // then what it deleted.
    std::vector<const RegValue*> values;
    for (const RegValue& value : key.key->values) values.push_back(&value);
    if (base_key != nullptr) {
      for (const auto& [name, value] : base_key->values) {
        if (!key.values.contains(name)) values.push_back(value);
      }
    }
    for (const RegValue* any_value : values) {
      const std::u16string name = FoldCase(any_value->name);
      const RegData* mine = DataOf(&key, name);
      const RegData* read = DataOf(base_key, name);
      if (SameData(mine, read)) continue;
      const RegData* now = DataOf(their_key, name);
      if (!SameData(now, read) && !SameData(now, mine)) {
        ++merge.conflicts;
      } else if (mine != nullptr) {
        merge.document.Set(*key.path, any_value->name, *mine);
      } else {
        merge.document.DeleteValue(*key.path, any_value->name);
      }
    }
  }
  return merge;
}

}  // namespace velmorant
