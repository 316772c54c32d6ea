// The idea's part about this build: which class declares which function, whether it is virtual,
// which of them hide or override their base's, and which calls find their function in a base.
// All of it from the facts that the compiler gave the build, none of it written by hand.

const names = (list) => (list.length < 2 ? list.join('') : `${list.slice(0, -1).join(', ')} and ${list.at(-1)}`);

// The sentences, for the facts of one build.
export function foundInBuild(facts) {
  const said = [];
  for (const { name, bases, polymorphic } of facts.classes) {
    const own = facts.functions.filter((f) => f.class === name);
    const declares = own.length > 0 ? `declares ${names(own.map((f) => f.member))}` : 'declares no function';
    const derived = bases.length > 0 ? `, derived from ${names(bases)},` : '';
    const virtuals = own.filter((f) => f.virtual).map((f) => f.member);
    const kind = polymorphic
      ? 'is polymorphic: each of its objects holds a pointer to a table of virtual functions'
      : 'has no virtual function, so its objects hold their data and nothing else';
    said.push(`${name}${derived} ${declares}${virtuals.length > 0 ? `, virtual: ${names(virtuals)}` : ''}, and ${kind}.`);
  }
  for (const f of facts.functions) {
    if (f.overrides) {
      said.push(`${f.name} overrides ${f.overrides}.`);
    } else if (f.hides) {
      said.push(`${f.name} hides ${f.hides}.`);
    }
  }
  const inherited = new Map(); // each function found in a base, and the static types that found it
  for (const call of facts.calls) {
    if (!call.qualified && call.declared_in !== call.static_type) {
      inherited.set(call.function, new Set([...(inherited.get(call.function) ?? []), call.static_type]));
    }
  }
  for (const [found, types] of inherited) {
    const member = facts.functions.find((f) => f.name === found)?.member ?? found;
    const none = ['', 'it declares no', 'neither declares a', 'none of them declares a'][Math.min(types.size, 3)];
    said.push(`A call of ${member} through ${names([...types])} finds ${found}: ${none} ${member} of its own.`);
  }
  return said.join(' ');
}

export function showIdea(facts) {
  document.getElementById('idea-build').textContent = `In this build: ${foundInBuild(facts)}`;
}
