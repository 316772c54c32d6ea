// A list that is one stop of Tab, at the item last focused, whose items the arrows, Home and End
// move between, and each of which is explained when pointed at, tapped or focused: the lesson's
// lines of the output and the twin's rows.

// `item` as one of `list`'s, with `explain` for it; the first one added takes the Tab stop.
export function addItem(list, item, explain) {
  item.tabIndex = list.children.length === 0 ? 0 : -1;
  item.addEventListener('pointerenter', explain);
  item.addEventListener('click', explain);
  item.addEventListener('focus', () => {
    for (const other of list.children) {
      other.tabIndex = other === item ? 0 : -1;
    }
    explain();
  });
  list.append(item);
}

// The arrows, Home and End between `list`'s items, once for the list.
export function moveWithKeys(list) {
  list.addEventListener('keydown', (event) => {
    const all = [...list.children];
    const at = all.indexOf(document.activeElement);
    const to = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: all.length - 1 }[event.key];
    if (at >= 0 && to !== undefined && !event.altKey && !event.ctrlKey && !event.metaKey) {
      all[Math.max(0, Math.min(all.length - 1, to))].focus();
      event.preventDefault();
    }
  });
}
