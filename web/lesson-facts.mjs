// What the build's compiler found in the lesson's source (TARGET.facts.json beside the traced
// module): in the one file, inside it; otherwise fetched from beside the page, once, while the
// program runs.
async function load() {
  const embedded = document.getElementById('figures-demo-facts');
  if (embedded) {
    return JSON.parse(embedded.textContent);
  }
  const response = await fetch('figures-demo-traced.facts.json');
  if (!response.ok) {
    throw new Error(`figures-demo-traced.facts.json: ${response.status} ${response.statusText}`);
  }
  return response.json();
}

export const lessonFacts = load();
