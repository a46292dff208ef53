import { render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import App from "@/App";

afterEach(() => {
  delete window.__KIVO__;
});

describe("App", () => {
  it("takes the main role outside the shell", () => {
    render(<App />);
    expect(screen.getByText("main · main")).toBeInTheDocument();
  });
});
