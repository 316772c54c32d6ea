// The idea's part about this build: which class declares which function, whether it is virtual,
// which of them hide or override their base's, and which calls find their function in a base.
// All of it from the facts that the compiler gave the build, none of it written by hand.

const names = (list, last = 'and') =>
  list.length < 2 ? list.join('') : `${list.slice(0, -1).join(', ')} ${last} ${list.at(-1)}`;

// The sentences, for the facts of one build.
export function foundInBuild(facts) {
  const declared = facts.classes.map(({ name, bases }) => {
    const own = facts.functions.filter((f) => f.class === name).map((f) => f.member);
    const derived = bases.length > 0 ? `, derived from ${names(bases)},` : '';
    return `${name}${derived} declares ${own.length > 0 ? names(own) : 'no function'}`;
  });
  const said = [`${declared.join('; ')}.`];
  const plain = facts.classes.filter((c) => !c.polymorphic).map((c) => c.name);
  const polymorphic = facts.classes.filter((c) => c.polymorphic).map((c) => c.name);
  if (plain.length > 0) {
    said.push(
      plain.length === 1
        ? `${plain[0]} has no virtual function, so its objects hold their data and nothing else.`
        : `${names(plain)} have no virtual function, so their objects hold their data and nothing else.`,
    );
  }
  if (polymorphic.length > 0) {
    const virtuals = facts.functions.filter((f) => f.virtual).map((f) => f.name);
    const [is, their] = polymorphic.length === 1 ? ['is', 'its'] : ['are', 'their'];
    said.push(
      `${names(polymorphic)} ${is} polymorphic: each of ${their} objects ` +
        `holds a pointer to a table of virtual functions. Virtual: ${names(virtuals)}.`,
    );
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
    if (!call.qualified && call.declaredIn !== call.staticType) {
      inherited.set(
        call.function,
        new Set([...(inherited.get(call.function) ?? []), call.staticType]),
      );
    }
  }
  for (const [found, types] of inherited) {
    const member = facts.functions.find((f) => f.name === found)?.member ?? found;
    const none = ['', 'it declares no', 'neither declares a', 'none of them declares a'][
      Math.min(types.size, 3)
    ];
    said.push(
      `A call of ${member} with the static type ${names([...types], 'or')} finds ${found}: ${none} ${member} of its own.`,
    );
  }
  return said.join(' ');
}

export function showIdea(facts) {
  document.getElementById('idea-build').textContent = `In this build: ${foundInBuild(facts)}`;
}
