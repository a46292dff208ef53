import {
  FilePlusCornerIcon,
  FolderOpenIcon,
  InfoIcon,
  SaveAllIcon,
  SaveIcon,
  ScanTextIcon,
  ScrollTextIcon,
  type LucideIcon,
} from "lucide-react";
import type { Show } from "@/store/show";
import { InlineEditor } from "@/screens/InlineEditor";
import { ModeToggle } from "@/sidebar/ModeToggle";
import { SectionOutline } from "@/sidebar/SectionTreeItem";
import {
  Sidebar,
  SidebarContent,
  SidebarGroup,
  SidebarHeader,
  SidebarMenu,
  SidebarMenuButton,
  SidebarMenuItem,
  SidebarRail,
} from "@/sidebar/Sidebar";
import { sidebarTree } from "@/sidebar/sidebarTree";
import { useShowStore } from "@/store/showStore";

export interface AppSidebarProps {
  show: Show;
  onNew: () => Promise<void>;
  onSave: () => Promise<void>;
  onSaveAs: () => Promise<void>;
  onOpen: () => Promise<void>;
  onImport: () => Promise<void>;
  onOpenLicenses: () => void;
  onOpenAbout: () => void;
  importDisabled: boolean;
}

export function AppSidebar(props: AppSidebarProps) {
  const renameShow = useShowStore((state) => state.renameShow);
  const { show } = props;
  return (
    <Sidebar>
      <SidebarHeader>
        <ModeToggle />
      </SidebarHeader>
      <SidebarContent>
        <SidebarGroup label="Show">
          <InlineEditor
            display={<h2>{show.title}</h2>}
            value={show.title}
            onUpdate={renameShow}
            className="px-2 text-2xl font-bold"
            emptyLabel="Show title"
          />
        </SidebarGroup>
        <SidebarGroup label="File">
          <SidebarMenu>
            <Entry icon={FilePlusCornerIcon} label="New" onClick={props.onNew} />
            <Entry icon={SaveIcon} label="Save" onClick={props.onSave} />
            <Entry icon={SaveAllIcon} label="Save As" onClick={props.onSaveAs} />
            <Entry icon={FolderOpenIcon} label="Open" onClick={props.onOpen} />
            <Entry icon={ScanTextIcon} label="Import PDF" onClick={props.onImport} disabled={props.importDisabled} />
          </SidebarMenu>
        </SidebarGroup>
        <SidebarGroup label="Sections">
          <SectionOutline items={sidebarTree(show.sections)} />
        </SidebarGroup>
        <SidebarGroup label="Help" className="mt-auto">
          <SidebarMenu>
            <Entry icon={ScrollTextIcon} label="Licenses" onClick={props.onOpenLicenses} />
            <Entry icon={InfoIcon} label="About" onClick={props.onOpenAbout} />
          </SidebarMenu>
        </SidebarGroup>
      </SidebarContent>
      <SidebarRail />
    </Sidebar>
  );
}

interface EntryProps {
  icon: LucideIcon;
  label: string;
  onClick: () => unknown;
  disabled?: boolean;
}

function Entry({ icon: Icon, label, onClick, disabled }: EntryProps) {
  return (
    <SidebarMenuItem>
      <SidebarMenuButton onClick={() => void onClick()} disabled={disabled}>
        <Icon aria-hidden />
        <span>{label}</span>
      </SidebarMenuButton>
    </SidebarMenuItem>
  );
}
