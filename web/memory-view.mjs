// The figures' objects in memory, as each build's DWARF lays them out (TARGET.layout.json, made by
// cmake/object-layout.mjs): for each class its size and a box for each field at its bytes, the
// table pointer among them where the build has one; and what the compiled code does at a call,
// where the build's facts tell it.

// A figure's layout as a list of boxes, each as wide as its bytes.
function objectBoxes({ name, size, fields }) {
  const item = document.createElement('li');
  const title = document.createElement('p');
  title.textContent = `${name}: ${size} bytes`;
  const boxes = document.createElement('ol');
  boxes.className = 'bytes';
  boxes.setAttribute('aria-label', `the bytes of a ${name}`);
  for (const field of fields) {
    const box = document.createElement('li');
    box.style.flexGrow = field.size;
    box.classList.toggle('table-pointer', field.table);
    const last = field.offset + field.size - 1;
    box.textContent = `${field.table ? 'table pointer' : field.name}, bytes ${field.offset} to ${last}`;
    boxes.append(box);
  }
  item.append(title, boxes);
  return item;
}

// The layouts of the builds, each { title, layout }, side by side.
export function memoryView(builds) {
  return builds.map(({ title, layout }) => {
    const figure = document.createElement('figure');
    const caption = document.createElement('figcaption');
    caption.textContent = title;
    const list = document.createElement('ul');
    list.append(...layout.classes.map(objectBoxes));
    figure.append(caption, list);
    return figure;
  });
}

// What the compiled code does at `call` (a trace's event) by the facts of its build: the sentence,
// or '' where the facts have no such call.
export function compiledCall(call, facts) {
  const site = call.stack[1];
  const found =
    site &&
    facts?.calls?.find(
      (fact) => fact.file === site.file && fact.line === site.line && fact.column === site.column,
    );
  if (!found) {
    return '';
  }
  return found.dispatch === 'indirect'
    ? `At ${site.file} line ${site.line} the compiled code calls ${found.member} indirectly: it reads the object's table pointer and calls the function that the table names.`
    : `At ${site.file} line ${site.line} the compiled code calls ${found.function} directly, whatever the object.`;
}
