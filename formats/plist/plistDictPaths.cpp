/*
 * Builds the colon-separated path of a node and carries entries from one node to another. Copying,
 * moving and renaming all end in the four-argument Move, and differ only in whether the original
 * is removed and whether it gets a new name. That method checks its arguments, copies the entry
 * according to its type and removes the original last. A container is copied by calling the method
 * again for each entry inside it.
 */
#include "formats/plist/plistDict.h"

namespace zol {

QString plistDict::AbsolutePath() {
  path = u':' + name;
  // The temporary that lock returns lives until the call ends, which keeps the first ancestor
  // alive while BuildPath reads it.
  BuildPath(parent.lock().get());
  return path;
}

void plistDict::BuildPath(plistDict* ancestor) {
  std::shared_ptr<plistDict> hold;
  while (ancestor) {
    // The climb ends at a node named root in any letter case, or at one without a parent. A node c
    // in b under Root gives ":root:b:c".
    if (ancestor->name.compare(QLatin1String("root"), Qt::CaseInsensitive) == 0) {
      path = QStringLiteral(":root") + path;
      return;
    }
    path = u':' + ancestor->name + path;
    // The old ancestor is released only after its parent has been locked, so the node being read
    // stays alive.
    hold = ancestor->parent.lock();
    ancestor = hold.get();
  }
}

void plistDict::Move(const QString& key, plistDict* destination) { Move(key, destination, true, QString()); }

void plistDict::Copy(const QString& key, plistDict* destination) { Move(key, destination, false, QString()); }

void plistDict::Rename(const QString& oldKey, const QString& newKey) {
  SetError(false, QString());
  // Checked here because Move itself would overwrite a value of the same type under the new key.
  if (Exists(newKey)) {
    SetError(true, QStringLiteral("Key ") + newKey + QStringLiteral(" already exists."));
    return;
  }
  Move(oldKey, this, true, newKey);
}

void plistDict::Move(const QString& key, plistDict* destination, bool remove, const QString& newName) {
  SetError(false, QString());
  if (!destination) {
    SetError(true, QStringLiteral("Destination is nil"));
    return;
  }
  if (!Exists(key)) {
    SetError(true, QStringLiteral("Source does not exist."));
    return;
  }
  const QString type = types.value(key);
  const QString target = newName.isEmpty() ? key : newName;
  const bool container = type == QLatin1String("dict") || type == QLatin1String("array");
  const Ref source = container ? registeredChild(key) : nullptr;

  // An entry copied onto itself would be removed by its own move, and a container copied
  // into its own subtree would grow while it is walked: both are refused.
  bool intoItself = destination == this && !destination->isArray && target == key;
  // Climbs from the destination through its parents; meeting the source means the destination lies
  // inside it. For a plain value source is null and the loop does not run.
  for (plistDict* node = destination; source && node && !intoItself;) {
    if (node == source.get()) intoItself = true;
    const Ref up = node->parent.lock();
    node = up.get();
  }
  if (intoItself) {
    SetError(true, QStringLiteral("Cannot move ") + key + QStringLiteral(" into itself"));
    return;
  }

  bool copied = true;
  if (container) {
    const bool array = type == QLatin1String("array");
    Ref targetNode;
    if (!destination->isArray) {
      // AddArray refuses a name in use, but the lookup below can still find a container registered
      // there, and the entries are then added to that one.
      if (array) destination->AddArray(target);
      else destination->AddChild(target);
      targetNode = destination->registeredChild(target);
    } else {
      if (array) destination->AppendArray();
      else destination->AppendDict();
      // The node just appended is the last child. Slot 0 does not count, hence the test for more
      // than one.
      targetNode = destination->children.size() > 1 ? destination->children.last() : nullptr;
    }
    // A name that holds a value in the destination has no node to copy into: the move
    // stops there and leaves both sides as they were.
    if (!targetNode) return;
    if (source) {
      // The walk uses the source node's own cursor, so a position the caller had in that node is
      // lost.
      source->MoveFirst();
      while (!source->eof) {
        const QString entry = source->CurrentKey();
        if (source->eof) break;
        // Entries are copied even when the container is being moved: removing them here would
        // shift the keys under the cursor. The container goes as a whole at the end.
        source->Move(entry, targetNode.get(), false, QString());
        source->MoveNext();
        plistPause();
      }
    }
  } else if (!destination->isArray) {
    if (type == QLatin1String("string")) {
      // CheckType gives 0 only when the target key holds another type. SetString then refuses as
      // well, and copied keeps the source from being removed.
      copied = destination->CheckType(target, type) != 0;
      destination->SetString(target, GetString(key));
    } else if (type == QLatin1String("boolean")) {
      copied = destination->CheckType(target, type) != 0;
      destination->SetBoolean(target, GetBoolean(key));
    } else if (type == QLatin1String("real")) {
      copied = destination->CheckType(target, type) != 0;
      destination->SetDouble(target, GetDouble(key));
    } else if (type == QLatin1String("integer")) {
      copied = destination->CheckType(target, type) != 0;
      destination->SetInteger(target, double(GetInteger(key)));
    } else if (type == QLatin1String("data")) {
      // SetData makes no type check, so copied stays true.
      destination->SetData(target, GetString(key));
    } else if (type == QLatin1String("date")) {
      copied = destination->CheckType(target, type) != 0;
      destination->SetDate(target, GetDate(key));
    } else {
      copied = false;
    }
  } else {
    // An array destination ignores the target name: the value is appended under the next number.
    if (type == QLatin1String("string")) destination->AppendString(GetString(key));
    else if (type == QLatin1String("boolean")) destination->AppendBoolean(GetBoolean(key));
    else if (type == QLatin1String("real")) destination->AppendDouble(GetDouble(key));
    else if (type == QLatin1String("integer")) destination->AppendInteger(GetInteger(key));
    else if (type == QLatin1String("data")) destination->AppendData(GetString(key));
    else if (type == QLatin1String("date")) destination->AppendDate(GetDate(key));
    else copied = false;
  }
  // An entry the destination refused stays where it was.
  if (remove && copied) Remove(key);
}

}  // namespace zol
